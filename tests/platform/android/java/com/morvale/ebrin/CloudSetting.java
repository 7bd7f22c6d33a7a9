package com.morvale.ebrin;

/** As in the application: the sender identifier comes from the native library. */
public final class CloudSetting {
    private CloudSetting() {}

    public static native String getSenderId();
}
