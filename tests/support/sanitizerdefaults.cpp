// Linked into every program of the sanitized build (-DDISCBROWSER_SANITIZE=ON, which
// scripts/check.sh makes), so that these settings hold even where a test starts a program with
// a cleared environment, as a desktop starts it: any report ends the program with a failure,
// and what libraries lose on their own is passed by. The environment's ASAN_OPTIONS and
// UBSAN_OPTIONS are read after these and add to them.

extern "C" {

const char* __asan_default_options();
const char* __ubsan_default_options();
const char* __lsan_default_options();
const char* __lsan_default_suppressions();

const char* __asan_default_options()
{
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// A report file is a failure, so the suppressions that served are not written to one.
const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Only memory that a library loses by itself belongs here, each with why; a leak of ours never
// does. The libraries are built without frame pointers, so a report's stack ends inside them
// and only the library can be named.
const char* __lsan_default_suppressions()
{
    return
        // fontconfig (2.14) loses the character sets it builds while it reads a font file added
        // to a configuration (FcConfigAppFontAddFile, which the program calls once for each of
        // its own fonts at start); nothing it hands back points to them.
        "leak:libfontconfig.so\n"
        // Qt's D-Bus thread is stopped at exit with a message it has begun to read; libdbus
        // would free the buffer only with the connection, which Qt keeps open to the end.
        "leak:libdbus-1.so\n";
}

} // extern "C"
