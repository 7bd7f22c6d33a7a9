/*
 * Builds complete HTML pages as strings, in one of five languages. Each page function picks its
 * row of kTexts through textsFor(), joins a body from those texts and the caller's values, and
 * hands it to page(), which adds the head, the style and the heading. page() inserts the body as
 * it is, so a value from the caller has to be escaped at the point where it enters the body.
 * Nothing is kept between calls; the shared data is constant.
 */
#include "server/Pages.h"

#include "server/Text.h"

#include <array>

namespace ebrin::server {

namespace {

// One language's texts, filled by position in kTexts. As the fields all have the same type, a new
// one must be added at the same place in every row: a swap compiles, and a row that is too short
// leaves null pointers at its end. The texts go into the HTML unescaped, so they must not contain
// markup characters.
struct Texts {
    // Serves as lookup key, as the page's lang attribute and as the language value that the form
    // and the link send back.
    const char* code;
    const char* creditsTitle;
    const char* noCredits;
    const char* contactTitle;
    const char* contactIntro;
    const char* emailLabel;
    const char* messageLabel;
    const char* send;
    const char* thanksTitle;
    const char* thanksBody;
    const char* yourMessage;
    const char* writeAnother;
    const char* errorLength;  // followed by the limit and errorLengthEnd
    const char* errorLengthEnd;
    const char* errorEmail;
    const char* errorBusy;
    const char* errorTitle;
};

// English has to stay first, because textsFor() falls back to row 0.
constexpr std::array<Texts, 5> kTexts{{
    {"en", "Credits", "No credits yet.", "Contact us",
     "Questions, problems or ideas? Write to us. We read every message.", "Email (optional, for a reply)",
     "Message", "Send", "Thank you", "Your message has reached us.", "Your message", "Write another message",
     "Please write a message of 1 to ", " characters.", "This email address does not look right.",
     "Too many messages right now. Please try again later.", "Something went wrong"},
    {"ja", "クレジット", "クレジットはまだありません。", "お問い合わせ",
     "ご質問・不具合・ご要望をお寄せください。すべてのメッセージに目を通しています。",
     "メールアドレス（任意・返信用）", "メッセージ", "送信", "送信しました", "メッセージを受け付けました。",
     "送信内容", "別のメッセージを書く", "メッセージは1〜", "文字で入力してください。",
     "メールアドレスの形式が正しくありません。",
     "ただいま混み合っています。しばらくしてからもう一度お試しください。", "エラーが発生しました"},
    {"ko", "크레딧", "아직 크레딧이 없습니다.", "문의하기",
     "질문, 문제, 아이디어가 있으신가요? 보내 주신 메시지는 모두 읽고 있습니다.", "이메일 (선택, 답장용)", "메시지",
     "보내기", "감사합니다", "메시지가 전달되었습니다.", "보낸 메시지", "다른 메시지 쓰기", "메시지는 1~",
     "자로 입력해 주세요.", "이메일 주소 형식이 올바르지 않습니다.",
     "지금은 메시지가 너무 많습니다. 잠시 후 다시 시도해 주세요.", "오류가 발생했습니다"},
    {"zh-CN", "制作人员", "暂无制作人员信息。", "联系我们", "有问题、故障或建议？请写信给我们，每条留言我们都会阅读。",
     "电子邮箱（选填，用于回复）", "留言内容", "发送", "谢谢", "我们已收到您的留言。", "您的留言", "再写一条",
     "请输入 1 至 ", " 个字符的留言。", "邮箱地址格式不正确。", "当前留言过多，请稍后再试。", "出错了"},
    {"zh-TW", "製作人員", "暫無製作人員資訊。", "聯絡我們", "有問題、故障或建議？請寫信給我們，每則留言我們都會閱讀。",
     "電子郵件（選填，用於回覆）", "留言內容", "送出", "謝謝", "我們已收到您的留言。", "您的留言", "再寫一則",
     "請輸入 1 至 ", " 個字元的留言。", "電子郵件地址格式不正確。", "目前留言過多，請稍後再試。", "發生錯誤"},
}};

// Compares the whole code, case included: "ja" matches, "ja-JP" gets English. A bare "zh" gets
// English here too, since only pageLanguage() maps it, so callers should pass that function's
// result. The reference points into constant data and stays valid.
const Texts& textsFor(const std::string& language) {
    for (const Texts& texts : kTexts) {
        if (language == texts.code) {
            return texts;
        }
    }
    return kTexts[0];
}

// One style for both pages: readable on a small web view, following the
// system's light or dark appearance, with touch targets of a finger's size.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; --fg: #222; --bg: #f6f4f1; --card: #fff; --muted: #6b6b6b; --accent: #c2416b; }
@media (prefers-color-scheme: dark) { :root { --fg: #eee; --bg: #17161a; --card: #232127; --muted: #a8a3ad; --accent: #f07ca0; } }
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--fg); line-height: 1.6;
  font: 17px/1.6 system-ui, -apple-system, "Segoe UI", "Hiragino Sans", "Noto Sans CJK JP", "Noto Sans", sans-serif;
  -webkit-text-size-adjust: 100%; }
main { max-width: 36rem; margin: 0 auto; padding: 1.25rem 1rem 2.5rem; }
h1 { font-size: 1.5rem; margin: 0.5rem 0 1rem; }
p { margin: 0 0 1rem; }
.card { background: var(--card); border-radius: 14px; padding: 1rem 1.1rem; margin-bottom: 0.9rem;
  box-shadow: 0 1px 3px rgba(0,0,0,0.08); }
.role { color: var(--muted); font-size: 0.85rem; text-transform: uppercase; letter-spacing: 0.04em; }
.names { font-size: 1.1rem; white-space: pre-line; overflow-wrap: anywhere; }
label { display: block; font-weight: 600; margin: 0.9rem 0 0.35rem; }
input, textarea { width: 100%; font: inherit; color: inherit; background: var(--card); border: 1px solid var(--muted);
  border-radius: 10px; padding: 0.7rem 0.8rem; }
textarea { min-height: 10rem; resize: vertical; }
button, .button { display: block; width: 100%; margin-top: 1.2rem; padding: 0.85rem; font: inherit; font-weight: 700;
  color: #fff; background: var(--accent); border: 0; border-radius: 12px; text-align: center; text-decoration: none; }
.error { color: #fff; background: #b3261e; border-radius: 10px; padding: 0.7rem 0.9rem; }
.quote { white-space: pre-wrap; overflow-wrap: anywhere; }
)css";

// Neither title nor body is escaped here: titles come from kTexts, and the body is finished
// markup.
std::string page(const Texts& texts, const char* title, const std::string& body) {
    std::string html;
    // Room for the fixed markup and the style besides the body, to spare reallocations; the string
    // still grows if it needs more.
    html.reserve(4096 + body.size());
    html += "<!DOCTYPE html>\n<html lang=\"";
    html += texts.code;
    html += "\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>";
    html += title;
    html += "</title><style>";
    html += kStyle;
    html += "</style></head><body><main><h1>";
    html += title;
    html += "</h1>\n";
    html += body;
    html += "</main></body></html>\n";
    return html;
}

// The hidden fields carry the project and the language through the post, so that the answer can be
// about the same project and in the same language. The draft fills the fields again, so a refused
// message need not be typed twice.
std::string contactForm(const Texts& texts, const std::string& projectId, const ContactDraft& draft) {
    std::string html;
    html += "<form method=\"post\" action=\"contact.php\" accept-charset=\"utf-8\">";
    html += "<input type=\"hidden\" name=\"project_id\" value=\"" + escapeHtml(projectId) + "\">";
    html += "<input type=\"hidden\" name=\"language\" value=\"" + std::string(texts.code) + "\">";
    html += "<label for=\"message\">" + std::string(texts.messageLabel) + "</label>";
    // Escaping keeps a "</textarea>" inside the message from ending the field early. The required
    // and maxlength attributes act only in the browser, so whoever receives the post has to check
    // the length again.
    html += "<textarea id=\"message\" name=\"message\" required maxlength=\"" +
            std::to_string(kContactMessageCharacters) + "\">" + escapeHtml(draft.message) + "</textarea>";
    html += "<label for=\"email\">" + std::string(texts.emailLabel) + "</label>";
    // Has no required attribute, so the browser lets an empty address through.
    html += "<input id=\"email\" name=\"email\" type=\"email\" autocomplete=\"email\" maxlength=\"" +
            std::to_string(kContactEmailBytes) + "\" value=\"" + escapeHtml(draft.email) + "\">";
    html += "<button type=\"submit\">" + std::string(texts.send) + "</button></form>\n";
    return html;
}

}  // namespace

// Goes through the table, so the result is a code that textsFor() will find: "zh" gives "zh-CN",
// "zh-TW" stays as it is, "fr" gives "en".
std::string pageLanguage(const std::string& requested) {
    if (requested == "zh") {
        return "zh-CN";
    }
    return textsFor(requested).code;
}

// Cards appear in the order of the list. Line breaks inside names survive as line breaks because
// the .names style sets white-space: pre-line.
std::string creditPage(const std::string& language, const std::vector<Credit>& credits) {
    const Texts& texts = textsFor(language);
    std::string body;
    if (credits.empty()) {
        body += "<p>" + std::string(texts.noCredits) + "</p>";
    }
    for (const Credit& credit : credits) {
        body += "<section class=\"card\"><div class=\"role\">" + escapeHtml(credit.role) +
                "</div><div class=\"names\">" + escapeHtml(credit.names) + "</div></section>\n";
    }
    return page(texts, texts.creditsTitle, body);
}

std::string contactPage(const std::string& language, const std::string& projectId, const ContactDraft& draft,
                        ContactProblem problem) {
    const Texts& texts = textsFor(language);
    std::string body = "<p>" + std::string(texts.contactIntro) + "</p>";
    // There is no default case: a new ContactProblem without a case here would show the form with
    // no message.
    switch (problem) {
        case ContactProblem::None: break;
        // The limit sits between two halves because word order differs by language. English gives
        // "Please write a message of 1 to " + "800" + " characters."; any spaces around the number
        // belong to the texts.
        case ContactProblem::MessageLength:
            body += "<p class=\"error\" role=\"alert\">" + std::string(texts.errorLength) +
                    std::to_string(kContactMessageCharacters) + texts.errorLengthEnd + "</p>";
            break;
        case ContactProblem::Email:
            body += "<p class=\"error\" role=\"alert\">" + std::string(texts.errorEmail) + "</p>";
            break;
        case ContactProblem::Busy:
            body += "<p class=\"error\" role=\"alert\">" + std::string(texts.errorBusy) + "</p>";
            break;
    }
    body += contactForm(texts, projectId, draft);
    return page(texts, texts.contactTitle, body);
}

// Quotes the message back with its spaces and line breaks, which .quote keeps through pre-wrap.
// The email address is not shown.
std::string contactThanksPage(const std::string& language, const std::string& projectId, const ContactDraft& sent) {
    const Texts& texts = textsFor(language);
    std::string body = "<p>" + std::string(texts.thanksBody) + "</p>";
    body += "<section class=\"card\"><div class=\"role\">" + std::string(texts.yourMessage) +
            "</div><div class=\"quote\">" + escapeHtml(sent.message) + "</div></section>";
    // The project id becomes part of a URL here, so it is encoded for that instead of
    // HTML-escaped. "&amp;" is how a plain & is written inside an attribute.
    body += "<a class=\"button\" href=\"contact.php?project_id=" + encodePathSegment(projectId) +
            "&amp;language=" + texts.code + "\">" + texts.writeAnother + "</a>\n";
    return page(texts, texts.thanksTitle, body);
}

// Only the title is translated; the message appears in whatever language the caller wrote it.
std::string errorPage(const std::string& language, const std::string& message) {
    const Texts& texts = textsFor(language);
    return page(texts, texts.errorTitle, "<p>" + escapeHtml(message) + "</p>\n");
}

}  // namespace ebrin::server
