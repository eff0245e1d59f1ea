// suite_tool <file> set <key> <text> | get <key> | fill <prefix> <count>
#include "platform/foundation/user_defaults.h"

#include <QCoreApplication>
#include <QTextStream>

// The exit code tells the calling test where it stopped: 2 for wrong arguments, 3 for a suite that
// did not open, 4 for a failed set and 5 for a failed fill.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    auto suite = qm::foundation::UserDefaults::open(args[1]);
    if (!suite) return 3;
    const QString command = args[2];
    if (command == QLatin1String("get")) {
        // A missing key is no failure: it prints the marker and still exits with 0.
        QTextStream(stdout) << suite->string(args[3]).value_or(QStringLiteral("<missing>"));
        return 0;
    }
    if (command == QLatin1String("set") && args.size() == 5) return suite->setValue(args[3], args[4]) ? 0 : 4;
    if (command == QLatin1String("fill") && args.size() == 5) {
        // With the prefix a and the count 150 this writes a0 to a149, each holding its own number.
        for (int i = 0; i < args[4].toInt(); ++i) {
            if (!suite->setValue(args[3] + QString::number(i), i)) return 5;
        }
        return 0;
    }
    return 2;
}
