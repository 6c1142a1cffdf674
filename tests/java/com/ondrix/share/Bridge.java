package com.ondrix.share;

// Desktop stand-in for the maker's sharing plugin. The real one takes the
// Android activity and shows the system's share sheet; this one keeps what it
// was given for a test to read back.
public class Bridge {
    public static int shareCalls = 0;
    public static Object lastActivity = null;
    public static String lastLanguage = null;
    public static String lastAppName = null;
    public static String lastStoreUrl = null;

    public Bridge() {}

    public void share(Object activity, String language, String appName, String storeUrl) {
        shareCalls++;
        lastActivity = activity;
        lastLanguage = language;
        lastAppName = appName;
        lastStoreUrl = storeUrl;
    }
}
