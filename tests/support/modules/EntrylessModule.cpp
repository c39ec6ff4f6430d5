// A loadable module that lacks the application entry, standing in for a wrong or stale file where
// the desktop module belongs.
extern "C" __attribute__((visibility("default"))) int orvane_entryless_module()
{
    return 0;
}
