#include "translations/UiTranslator.h"

#include <QApplication>
#include <QMessageBox>

// Usage: QuillmereCrashNotice <dump file> <support address>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The crashed program passes its language on in the environment.
    const UiTranslator translator(ProgramUiLanguage(QString()));
    const QString dump = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    const QString support = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    QMessageBox::critical(
        nullptr, QCoreApplication::translate("CrashNotice", "错误"),
        QCoreApplication::translate("CrashNotice", "程序运行出现错误，请将文件 ") + dump +
            QCoreApplication::translate("CrashNotice", "发送到") + support,
        QMessageBox::Ok);
    return 0;
}
