// The Linux runner: starts the app library's entry, as the Windows host does.
#include "app/app_entry.h"

int main(int argc, char **argv)
{
    return vantelia_app_main(argc, argv);
}
