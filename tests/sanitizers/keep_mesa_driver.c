/* Sanitizer builds only: keeps Mesa's GL driver loaded until the process ends. The GL libraries
 * unload it when the last context goes, and a leak of an unloaded library has no name left for
 * LeakSanitizer to match against the suppressions (lsan.supp). */
#include <dlfcn.h>

__attribute__((constructor)) static void KeepMesaDriverLoaded(void) {
    dlopen(VX_MESA_DRIVER, RTLD_LAZY | RTLD_NODELETE);
}
