/*
 * Exercises the engine embedding through its C function table, as a host would, with a small app
 * entry that opens a plain `QQuickWindow`. `init` installs that entry before each test and it
 * records its starts and arguments in the members; `cleanup` takes it away again, because it
 * captures the test object. Most tests build a `Project`, create a controller from it, follow the
 * handles to the engine, view or registrar, and release the controller last. No handle is used
 * after that release.
 */
#include "app/engine_embedding/engine_embedding.h"
#include "desktop_host/engine/vantelia_engine_abi.h"

#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace {

// A project as the host builds it, with the given entry arguments.
struct Project
{
    // Fills the members in order of dependence: `pointers` refers into `texts`, and `native` into
    // `pointers`. Copying a `Project` would leave the copy's pointers aimed at the first object.
    explicit Project(std::vector<std::string> arguments) : texts(std::move(arguments))
    {
        // The addresses come from the stored member, not from the parameter, which has been moved
        // from. Growing either vector later could leave them dangling.
        for (const std::string &text : texts) {
            pointers.push_back(text.c_str());
        }
        native.struct_size = sizeof(native);
        native.assets_path = "/opt/vantelia/data/app_assets";
        native.icu_data_path = "/opt/vantelia/data/icudtl.dat";
        native.aot_library_path = "/opt/vantelia/data/app.so";
        native.entrypoint_argc = static_cast<int32_t>(pointers.size());
        // Without arguments the count is 0 and the pointer null; two arguments give a count of 2
        // and a pointer to the first.
        native.entrypoint_argv = pointers.empty() ? nullptr : pointers.data();
    }

    std::vector<std::string> texts;
    std::vector<const char *> pointers;
    VanteliaEngineProject native{};
};

// What the channel handler saw. The count adds up, while the texts hold the last call only.
struct ChannelCall
{
    int calls = 0;
    std::string method;
    std::string message;
};

int32_t recordChannel(void *userData, const char *method, const uint8_t *message, size_t size)
{
    // This is the `ChannelCall` given at registration; the cast is right only while both sides use
    // the same type.
    auto *call = static_cast<ChannelCall *>(userData);
    ++call->calls;
    call->method = method;
    // Copied by size and not up to a zero byte, so a message with a zero inside arrives whole.
    call->message.assign(reinterpret_cast<const char *>(message), size);
    return 1;
}

} // namespace

class EngineEmbeddingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void interfaceIsComplete();
    void startsTheAppWithItsArgumentsInOrder();
    void failedStartLeavesAControllerWithoutView_data();
    void failedStartLeavesAControllerWithoutView();
    void nextFrameCallbackRunsOnceAfterAFrame();
    void registrarsArePerNameAndReachTheNativeHalf();
    void shutDownRunsTheAppsEndOnce();

private:
    const VanteliaEngineInterface *m_api = vantelia_engine_interface();
    QStringList m_arguments;
    int m_starts = 0;
    // A guarded pointer: it turns null when the window is destroyed, which is how a test sees that
    // releasing the controller deleted it.
    QPointer<QQuickWindow> m_window;
};

void EngineEmbeddingTest::init()
{
    // One object runs all the tests, so what the previous one recorded has to go first.
    m_arguments.clear();
    m_starts = 0;
    engine_embedding::setEmbeddedAppEntry([this](const QStringList &arguments) {
        ++m_starts;
        m_arguments = arguments;
        auto *window = new QQuickWindow;
        m_window = window;
        return engine_embedding::EmbeddedApp{nullptr, window};
    });
}

void EngineEmbeddingTest::cleanup()
{
    engine_embedding::setEmbeddedAppEntry({});
}

void EngineEmbeddingTest::interfaceIsComplete()
{
    QVERIFY(m_api != nullptr);
    QCOMPARE(m_api->abi_version, VANTELIA_ENGINE_ABI_VERSION);
    QCOMPARE(m_api->struct_size, sizeof(VanteliaEngineInterface));
    // The host refuses a table with a gap.
    const bool complete =
        m_api->view_controller_create && m_api->view_controller_release && m_api->view_controller_engine &&
        m_api->view_controller_view && m_api->view_controller_force_redraw &&
        m_api->view_controller_handle_top_level_message && m_api->view_native_window &&
        m_api->engine_set_next_frame_callback && m_api->engine_reload_system_fonts &&
        m_api->engine_plugin_registrar && m_api->plugin_registrar_view_native_window &&
        m_api->plugin_registrar_set_channel_handler && m_api->resync_output_streams && m_api->app_shut_down;
    QVERIFY(complete);
    // Releasing null must do nothing. A null project gives no controller at all, unlike the failed
    // starts further down, which give one without a view.
    m_api->view_controller_release(nullptr);
    QCOMPARE(m_api->view_controller_create(1280, 720, nullptr), nullptr);
}

void EngineEmbeddingTest::startsTheAppWithItsArgumentsInOrder()
{
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "a" of "al" would become part of the escape. The two bytes are "ñ" in UTF-8.
    Project project({"primer argumento", "se\xC3\xB1"
                                         "al"});
    VanteliaViewController *controller = m_api->view_controller_create(1600, 900, &project.native);
    QVERIFY(controller != nullptr);
    QVERIFY(m_api->view_controller_engine(controller) != nullptr);
    VanteliaView *view = m_api->view_controller_view(controller);
    QVERIFY(view != nullptr);

    QCOMPARE(m_starts, 1);
    // The entry gets exactly the project's arguments, with no program name in front.
    QCOMPARE(m_arguments, (QStringList{QStringLiteral("primer argumento"), QStringLiteral("señal")}));
    QVERIFY(m_window);
    QCOMPARE(m_window->size(), QSize(1600, 900));
    QCOMPARE(m_api->view_native_window(view), reinterpret_cast<void *>(m_window->winId()));

    intptr_t result = 0;
    QCOMPARE(m_api->view_controller_handle_top_level_message(controller, nullptr, 0x0010, 0, 0, &result), 0);

    m_api->view_controller_release(controller);
    // The window must be gone as soon as the release returns; no event loop runs in between that
    // could carry out a deferred deletion.
    QVERIFY(!m_window);
}

void EngineEmbeddingTest::failedStartLeavesAControllerWithoutView_data()
{
    QTest::addColumn<bool>("entryInstalled");
    QTest::addColumn<QByteArray>("entrypoint");
    QTest::newRow("no app entry installed") << false << QByteArray();
    QTest::newRow("entry without a window") << true << QByteArray();
    // This row keeps the counting entry from `init`, so a start count of 0 shows that the entry is
    // not run when the project names an entry point.
    QTest::newRow("named entry point") << true << QByteArray("otherMain");
}

void EngineEmbeddingTest::failedStartLeavesAControllerWithoutView()
{
    QFETCH(bool, entryInstalled);
    QFETCH(QByteArray, entrypoint);
    if (!entryInstalled) {
        engine_embedding::setEmbeddedAppEntry({});
    } else if (entrypoint.isEmpty()) {
        engine_embedding::setEmbeddedAppEntry(
            [](const QStringList &) { return engine_embedding::EmbeddedApp{}; });
    }
    Project project({});
    // An empty value stands for no name and becomes null. Otherwise the project borrows the bytes
    // of the local `entrypoint`, which outlives the controller.
    project.native.entrypoint = entrypoint.isEmpty() ? nullptr : entrypoint.constData();

    VanteliaViewController *controller = m_api->view_controller_create(1280, 720, &project.native);
    QVERIFY(controller != nullptr);
    QCOMPARE(m_api->view_controller_view(controller), nullptr);
    QCOMPARE(m_starts, 0);
    m_api->view_controller_release(controller);
}

void EngineEmbeddingTest::nextFrameCallbackRunsOnceAfterAFrame()
{
    Project project({});
    VanteliaViewController *controller = m_api->view_controller_create(320, 240, &project.native);
    VanteliaEngine *engine = m_api->view_controller_engine(controller);
    QVERIFY(m_api->view_controller_view(controller) != nullptr);

    int frames = 0;
    // A lambda without captures converts to a plain function pointer, so the counter travels as
    // the data pointer.
    m_api->engine_set_next_frame_callback(
        engine, [](void *count) { ++*static_cast<int *>(count); }, &frames);
    m_api->view_controller_force_redraw(controller);
    // Runs the event loop until the frame has been drawn and the callback has counted it, or the
    // wait times out.
    QTRY_COMPARE(frames, 1);

    // The spy is set up before the redraw so that it cannot miss the signal. A second swapped
    // frame proves there was another chance to call back, and `processEvents` lets a queued call
    // run before the count is compared again.
    QSignalSpy swapped(m_window.data(), &QQuickWindow::frameSwapped);
    m_api->view_controller_force_redraw(controller);
    QTRY_VERIFY(swapped.count() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(frames, 1);

    m_api->view_controller_release(controller);
}

void EngineEmbeddingTest::registrarsArePerNameAndReachTheNativeHalf()
{
    Project project({});
    VanteliaViewController *controller = m_api->view_controller_create(320, 240, &project.native);
    VanteliaEngine *engine = m_api->view_controller_engine(controller);

    VanteliaPluginRegistrar *front = m_api->engine_plugin_registrar(engine, "VanteliaWindowToFrontPlugin");
    QVERIFY(front != nullptr);
    // The same name gives the same registrar, another name a different one, and a null name none.
    QCOMPARE(m_api->engine_plugin_registrar(engine, "VanteliaWindowToFrontPlugin"), front);
    QVERIFY(m_api->engine_plugin_registrar(engine, "VanteliaSharePlugin") != front);
    QCOMPARE(m_api->engine_plugin_registrar(engine, nullptr), nullptr);
    QCOMPARE(m_api->plugin_registrar_view_native_window(front),
             m_api->view_native_window(m_api->view_controller_view(controller)));

    ChannelCall call;
    m_api->plugin_registrar_set_channel_handler(front, &recordChannel, &call);
    // The length 3 is spelled out because the message holds a zero byte; without it the byte array
    // would end after "x".
    QVERIFY(engine_embedding::callPluginNativeHalf("VanteliaWindowToFrontPlugin", "bringToFront",
                                                   QByteArray("x\0y", 3)));
    QCOMPARE(call.calls, 1);
    QCOMPARE(call.method, std::string("bringToFront"));
    QCOMPARE(call.message, std::string("x\0y", 3));
    // One name has a registrar but no handler, the other was not asked for before; both calls must
    // report failure.
    QVERIFY(!engine_embedding::callPluginNativeHalf("VanteliaSharePlugin", "share"));
    QVERIFY(!engine_embedding::callPluginNativeHalf("UnknownPlugin", "any"));

    m_api->view_controller_release(controller);
    // With the controller released the handler is out of reach, so the same call now fails and the
    // count stays at 1.
    QVERIFY(!engine_embedding::callPluginNativeHalf("VanteliaWindowToFrontPlugin", "bringToFront"));
    QCOMPARE(call.calls, 1);
}

void EngineEmbeddingTest::shutDownRunsTheAppsEndOnce()
{
    int ends = 0;
    // The lambda refers to the local counter. A count of 1 after two shut downs shows that the
    // second does not run the end again.
    engine_embedding::setEmbeddedAppEnd([&ends] { ++ends; });
    m_api->app_shut_down();
    m_api->app_shut_down();
    QCOMPARE(ends, 1);
}

// Supplies `main` with the application object the windows need. The moc file is included after it
// because the `Q_OBJECT` class is defined in a source file.
QTEST_MAIN(EngineEmbeddingTest)
#include "engine_embedding_test.moc"
