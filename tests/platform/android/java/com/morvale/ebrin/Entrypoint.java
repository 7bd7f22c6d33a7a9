package com.morvale.ebrin;

import com.morvale.ebrin.testing.Calls;

/** Stand-in: records the project the start-up hook was told. */
public final class Entrypoint {
    private Entrypoint() {}

    public static void onStartup(String projectId) {
        Calls.record("Entrypoint.onStartup", projectId);
    }
}
