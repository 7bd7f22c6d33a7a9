package com.morvale.ebrin.testing;

import com.morvale.ebrin.CloudSetting;
import java.nio.charset.StandardCharsets;

/** Loads the native library as the application does, and calls its native method from Java. */
public final class Library {
    private Library() {}

    public static void load(String path) {
        System.load(path);
    }

    public static byte[] senderId() {
        return CloudSetting.getSenderId().getBytes(StandardCharsets.UTF_8);
    }
}
