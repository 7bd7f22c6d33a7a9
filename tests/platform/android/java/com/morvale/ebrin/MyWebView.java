package com.morvale.ebrin;

import com.morvale.ebrin.testing.Calls;

/** Stand-in: records the page it was asked to show. */
public final class MyWebView {
    private MyWebView() {}

    public static void launch(String url, boolean flag) {
        Calls.record("MyWebView.launch", url, flag);
    }
}
