#ifdef __SANITIZE_ADDRESS__
/// Unloading the graphics driver would turn what its globals hold into leaks.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) { return 0; }
#endif
