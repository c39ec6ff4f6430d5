// The widget tests' entry: one QApplication on the offscreen platform for the whole run, so
// widgets can be shown, sized, driven and grabbed without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt would otherwise start a D-Bus session of its own for the accessibility bridge.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
