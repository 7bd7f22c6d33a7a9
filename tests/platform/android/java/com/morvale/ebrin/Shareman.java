package com.morvale.ebrin;

import com.morvale.ebrin.testing.Calls;

/** Stand-in: records what it was asked to share, and fails for one text as a share sheet may. */
public final class Shareman {
    public static final String FAILING_TEXT = "no network can take this";

    private Shareman() {}

    public static void launch(int network, String text) {
        Calls.record("Shareman.launch", network, text);
        if (FAILING_TEXT.equals(text)) {
            throw new IllegalStateException("share sheet unavailable");
        }
    }
}
