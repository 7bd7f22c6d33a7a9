"""Every text that is drawn into a picture, per language.

English is the shared fallback (package/common); Japanese has its own copy of
every picture that carries text (package/ja). The other languages read these
pictures from common and only translate text.xml.
"""

LANGS = ("en", "ja")

TITLE = {
    "en": ("Twelve Lanterns", "of Shiomi"),
    "ja": ("潮見の十二灯", "Twelve Lanterns of Shiomi"),
}

STUDIO = "Lanternfish Works"

CHAPTERS = {
    "ch1": {"en": ("Chapter 1", "Homecoming"), "ja": ("第一章", "帰郷")},
    "ch2": {"en": ("Chapter 2", "The Tea House"), "ja": ("第二章", "潮騒茶房")},
    "ch3": {"en": ("Chapter 3", "The Last Night of Summer"), "ja": ("第三章", "夏の終わりの夜")},
    "end_kaede": {"en": ("Ending", "Milk Tea at Dawn"), "ja": ("エンディング", "夜明けのミルクティー")},
    "end_mio": {"en": ("Ending", "A Gap for the Wind"), "ja": ("エンディング", "風の通り道")},
    "choice": {"en": ("Choice", ""), "ja": ("選択肢", "")},
}

END = {
    "en": ("The End", "Thank you for reading."),
    "ja": ("おしまい", "最後まで読んでくださり、ありがとうございました"),
}

# Notices: (first line, second line). The welcome notices leave the middle
# free: the reader's name is drawn there at run time.
NOTICES = {
    "welcome": {"en": ("Welcome,", "Enjoy the story!"), "ja": ("ようこそ", "さん、物語をお楽しみください")},
    "welcomeback": {"en": ("Welcome back,", "Your story is waiting."), "ja": ("おかえりなさい", "さん、続きをどうぞ")},
    "welcomefirst": {"en": ("Welcome to Shiomi!", "First, tell us what to call you."),
                     "ja": ("潮見へようこそ！", "まずは、あなたの名前を教えてください")},
    "errorconnect": {"en": ("Could not reach the server.", "Please check your connection."),
                     "ja": ("サーバーに接続できませんでした", "通信環境をご確認ください")},
    "errorname": {"en": ("That name does not fit.", "Please use 1 to 10 characters."),
                  "ja": ("その名前は使えません", "1〜10文字で入力してください")},
    "update": {"en": ("A new version is available.", "Please update the app to keep reading."),
               "ja": ("新しいバージョンがあります", "アップデートしてお楽しみください")},
    "report": {"en": ("Report this comment?", "It will be reviewed by our team."),
               "ja": ("このコメントを報告しますか？", "運営チームが内容を確認します")},
    "didreport": {"en": ("Thank you for your report.", "We will review the comment."),
                  "ja": ("ご報告ありがとうございます", "内容を確認いたします")},
    "didcomment": {"en": ("Your comment is posted!", "Thank you for sharing."),
                   "ja": ("コメントを投稿しました！", "ありがとうございます")},
}

MENU = {
    "auto": {"en": "Auto read", "ja": "オート"},
    "skip": {"en": "Skip read lines", "ja": "既読スキップ"},
    "comment": {"en": "Comments", "ja": "コメント"},
    "history": {"en": "Backlog", "ja": "バックログ"},
    "timeline": {"en": "Timeline", "ja": "タイムライン"},
    "album": {"en": "Album", "ja": "アルバム"},
    "lineup": {"en": "Other titles", "ja": "ほかの作品"},
    "settings": {"en": "Settings", "ja": "設定"},
    "credits": {"en": "Credits", "ja": "クレジット"},
    "support": {"en": "Support", "ja": "サポート"},
}

JEWELS = {"en": "JEWELS", "ja": "ジュエル"}

SETTINGS = {
    "textspeed": {"en": "Text speed", "ja": "テキスト速度"},
    "language": {"en": "Language", "ja": "言語 / Language"},
    "name": {"en": "Your name", "ja": "名前"},
    "voice": {"en": "Voice volume", "ja": "ボイス音量"},
    "bgm": {"en": "Music volume", "ja": "BGM音量"},
    "se": {"en": "Sound effects", "ja": "効果音量"},
    "parallax": {"en": "Tilt parallax", "ja": "傾きで立体表示"},
    "tapcompletes": {"en": "A tap completes the line", "ja": "タップで全文を表示"},
}

POPUPS = {
    "lang": {"en": "Choose a language", "ja": "言語を選ぶ / Language"},
    "name": {"en": "Change your name", "ja": "名前を変更"},
}

NAME_DESC = {
    "en": ("What should we call you?", "Your name appears in the story."),
    "ja": ("あなたの名前を教えてください", "物語の中であなたを呼ぶ名前です"),
}
NAME_PARALLAX = {
    "en": ("Tilt your phone and the stage gains depth.", "You can switch it off any time in Settings."),
    "ja": ("端末を傾けると、背景と人物が立体的に動きます", "設定からいつでも切り替えられます"),
}

CHOICE_HEADING = {"en": "What will you do?", "ja": "どうする？"}
RESTART = {
    "en": ("Read again from here?", "Later points of the timeline close again."),
    "ja": ("ここから読み直しますか？", "この先のタイムラインは閉じられます"),
}
COMMENT_FOOTER = {"en": ("Your language", "All languages"), "ja": ("自分の言語", "すべての言語")}
SEND = {"en": "Send", "ja": "送信"}
END_BUTTONS = {
    "lu": {"en": "More stories", "ja": "ほかの作品を見る"},
    "tl": {"en": "Read again", "ja": "タイムラインへ"},
}
ROULETTE = {
    "ready": {"en": "READY", "ja": "じゅんび"},
    "start": {"en": "START", "ja": "スタート"},
    "done": {"en": "jewels!", "ja": "ジュエル獲得"},
}
SOON = {"en": "COMING SOON", "ja": "近日公開"}
CANCEL = {"en": "Cancel", "ja": "キャンセル"}
