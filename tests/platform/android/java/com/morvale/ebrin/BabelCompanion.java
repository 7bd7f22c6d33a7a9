package com.morvale.ebrin;

import com.morvale.ebrin.testing.Calls;

/** Stand-in: the device locale is whatever the test set. */
public final class BabelCompanion {
    private BabelCompanion() {}

    public static String getCurrentLocaleCountry() {
        return Calls.answer("BabelCompanion.getCurrentLocaleCountry");
    }

    public static String getCurrentLocaleLanguage() {
        return Calls.answer("BabelCompanion.getCurrentLocaleLanguage");
    }
}
