/*
 * The entry point of a program built without a C runtime (clang-cl here,
 * where Debian has no Microsoft runtime): what the runtime's start-up does
 * for a main that takes no arguments, and no more. Linked with
 * /entry:HostEntry, as msvc_host.c is.
 */
int main(void);

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void __stdcall HostEntry(void) { ExitProcess((unsigned int)main()); }
