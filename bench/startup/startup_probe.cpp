// Starts the app library the way the Windows host does (through its engine interface) and
// says "frame" on stdout when the root view's first frame is shown, then ends at once.
#include "desktop_host/engine/vantelia_engine_abi.h"

#include <QCoreApplication>

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace {

void firstFrame(void *)
{
    std::fputs("frame\n", stdout);
    std::fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: startup_probe path/to/app.so\n", stderr);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return 3;
    auto interfaceOf =
        reinterpret_cast<VanteliaEngineInterfaceFunction>(dlsym(library, VANTELIA_ENGINE_INTERFACE_SYMBOL));
    if (interfaceOf == nullptr)
        return 3;
    const VanteliaEngineInterface *api = interfaceOf();

    VanteliaEngineProject project{};
    project.struct_size = sizeof(project);
    project.aot_library_path = argv[1];
    VanteliaViewController *controller = api->view_controller_create(1280, 720, &project);
    if (controller == nullptr || api->view_controller_view(controller) == nullptr)
        return 4;
    api->engine_set_next_frame_callback(api->view_controller_engine(controller), &firstFrame, nullptr);
    return QCoreApplication::exec();
}
