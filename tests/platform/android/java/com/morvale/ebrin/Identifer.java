package com.morvale.ebrin;

import com.morvale.ebrin.testing.Calls;

/** Stand-in: the advertising identifier is whatever the test set. */
public final class Identifer {
    private Identifer() {}

    public static String getIdentifier() {
        return Calls.answer("Identifer.getIdentifier");
    }
}
