#pragma once

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <memory>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "shell/AppState.h"
#include "shell/ui/MainWindow.h"

namespace varnook::test {

/// A fresh home holding the example label as labels/DOOR.LBL (with extra attributes merged into
/// its "Lab" object), a main window started on it, and the messages and questions it showed.
struct StartedWindow {
    explicit StartedWindow(const QByteArray& ini = {}, const QString& labelAttributes = {}) {
        LabelFileResult label = readLabelFile(examplesDir() + "labels/CABINET PARTS.LBL");
        EXPECT_TRUE(label.ok());
        if (!labelAttributes.isEmpty()) label.document.setObjectAttrib("Lab", labelAttributes);
        QDir().mkpath(home.file("labels"));
        EXPECT_EQ(writeLabelFile(label.document, home.file("labels/DOOR.LBL")), "");
        home.write("QUORLB.INI",
                   "[Label]\nLastLabelLayoutPath=labels/\nLastLabelLayoutName=DOOR.LBL\n" + ini);
        app = std::make_unique<AppState>(home.path());
        window = std::make_unique<MainWindow>(*app);
        window->setMessageHandler([this](const UserMessage& m) { messages.append(m.text); });
        window->setQuestionHandler([this](const QString&, const QString& text) {
            questions.append(text);
            return answer;
        });
        window->startUp();
        window->show();
        // Print and Preview stop at their checks here; the jobs are tested on their own.
        QObject::disconnect(window.get(), &MainWindow::printRequested, window.get(), nullptr);
        QObject::disconnect(window.get(), &MainWindow::previewRequested, window.get(), nullptr);
    }
    template <typename T>
    T* find(const char* name) const {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }

    TempHome home;
    std::unique_ptr<AppState> app;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
    QStringList questions;
    bool answer = false;
};

/// The window with the example part list loaded and the test run's printer on the label.
struct ReadyWindow : StartedWindow {
    explicit ReadyWindow(const QByteArray& ini = {}) : StartedWindow(ini, "Printer=Labels") {
        answer = true;
        QSignalSpy loaded(window.get(), &MainWindow::dataLoaded);
        window->loadDataFile(examplesDir() + "parts/kitchen.csv");
        EXPECT_TRUE(loaded.wait(10000));
    }
};

}  // namespace varnook::test
