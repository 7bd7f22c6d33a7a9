package com.morvale.ebrin.testing;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * What the stand-ins of the platform layer were called with, and what they answer. The native
 * tests read texts as UTF-8 bytes that Java itself encodes, so that no JNI string conversion
 * stands between what the bridge sent and what the test compares.
 */
public final class Calls {
    private static final class Call {
        final String method;
        final Object[] arguments;
        final Thread thread;

        Call(String method, Object[] arguments) {
            this.method = method;
            this.arguments = arguments;
            this.thread = Thread.currentThread();
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();

    private Calls() {}

    public static synchronized void record(String method, Object... arguments) {
        calls.add(new Call(method, arguments));
    }

    /** Records a call of a method that returns a text, and returns the text set for it (null if none). */
    public static synchronized String answer(String method) {
        record(method);
        return answers.get(method);
    }

    public static synchronized void setAnswer(String method, byte[] utf8) {
        answers.put(method, utf8 == null ? null : new String(utf8, StandardCharsets.UTF_8));
    }

    public static synchronized void reset() {
        calls.clear();
        answers.clear();
    }

    public static synchronized int count(String method) {
        int n = 0;
        for (Call call : calls) {
            if (call.method.equals(method)) n++;
        }
        return n;
    }

    public static synchronized byte[] text(String method, int call, int argument) {
        return ((String) find(method, call).arguments[argument]).getBytes(StandardCharsets.UTF_8);
    }

    public static synchronized int integer(String method, int call, int argument) {
        return (Integer) find(method, call).arguments[argument];
    }

    public static synchronized boolean flag(String method, int call, int argument) {
        return (Boolean) find(method, call).arguments[argument];
    }

    public static synchronized byte[] threadName(String method, int call) {
        return find(method, call).thread.getName().getBytes(StandardCharsets.UTF_8);
    }

    public static synchronized boolean threadAlive(String method, int call) {
        return find(method, call).thread.isAlive();
    }

    private static Call find(String method, int index) {
        int n = 0;
        for (Call call : calls) {
            if (call.method.equals(method) && n++ == index) return call;
        }
        throw new IllegalArgumentException("no call " + index + " of " + method);
    }
}
