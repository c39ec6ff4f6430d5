// A small window for the accessibility tests to read: a titled main window holding a list whose
// second row is selected. It says "ready" once the window is shown.

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Orvane Probe");
    auto* list = new QListWidget;
    list->addItems({"First row", "Second row", "Third row"});
    list->setCurrentRow(1);
    window.setCentralWidget(list);
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return application.exec();
}
