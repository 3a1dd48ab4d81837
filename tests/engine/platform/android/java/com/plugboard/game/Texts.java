// Text the tests send across, and a description of a Java string by its code points, so both
// directions are checked against something our own conversion did not make.
package com.plugboard.game;

public final class Texts {
    // Accents, CJK, an emoji (outside the BMP) and a NUL: each differs in Java's modified UTF-8.
    public static final String FAILURE = "\u00c9chec \u5e83\u544a \ud83d\ude00\u0000!";
    // A lone high surrogate, which no UTF-8 can hold.
    public static final String BROKEN = "a\ud800b";

    public static String describe(String s) {
        StringBuilder out = new StringBuilder();
        s.codePoints().forEach(c -> out.append(out.length() == 0 ? "" : " ")
                                       .append(String.format("U+%04X", c)));
        return out.toString();
    }

    // The C names the VM looks the class's native methods up by, one a line (JNI's short names:
    // none of ours has an underscore or a character to escape).
    public static String nativeNames(String className) throws ClassNotFoundException {
        StringBuilder out = new StringBuilder();
        for (java.lang.reflect.Method m : Class.forName(className).getDeclaredMethods()) {
            if (!java.lang.reflect.Modifier.isNative(m.getModifiers())) continue;
            out.append(out.length() == 0 ? "" : "\n")
               .append("Java_").append(className.replace('.', '_')).append('_').append(m.getName());
        }
        return out.toString();
    }

    public static String currentThreadName() { return Thread.currentThread().getName(); }

    // Threads of that name the VM knows of now (the JIT's own come and go, so only ours count).
    public static int liveThreads(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) ++n;
        }
        return n;
    }
}
