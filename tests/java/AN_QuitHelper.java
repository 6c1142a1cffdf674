// Desktop stand-in for the quit plugin packaged with the Android app. The
// real one finishes the activity; this one only counts the calls so that a
// test can see the bridge reached it.
public final class AN_QuitHelper {
    private static final AN_QuitHelper instance = new AN_QuitHelper();

    public static int exitCalls = 0;

    private AN_QuitHelper() {}

    public static AN_QuitHelper Instance() { return instance; }

    public void AN_Exit() { exitCalls++; }
}
