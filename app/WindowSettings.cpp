#include "app/WindowSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString SizeKey = QStringLiteral("Window/Size");
const QString SplitKey = QStringLiteral("Window/Split");
// Larger than any screen: a value beyond it is damage, not a size.
constexpr int MaxSide = 32767;

}  // namespace

QString WindowSettingsFile()
{
    // An explicit file rather than QSettings' own choice of path: Qt reads the config folder
    // only once per process, while this follows XDG_CONFIG_HOME as it is now.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pemvik/Pemvik.conf");
}

TWindowSettings ReadWindowSettings()
{
    const QSettings file(WindowSettingsFile(), QSettings::IniFormat);
    TWindowSettings settings;
    const QSize size = file.value(SizeKey).toSize();
    if (size.width() > 0 && size.height() > 0 && size.width() <= MaxSide && size.height() <= MaxSide)
        settings.Size = size;
    bool ok = false;
    const double split = file.value(SplitKey).toDouble(&ok);
    if (ok && split >= 0 && split <= 1)
        settings.Split = split;
    return settings;
}

bool WriteWindowSettings(const TWindowSettings& Settings)
{
    QSettings file(WindowSettingsFile(), QSettings::IniFormat);
    file.setValue(SizeKey, Settings.Size);
    file.setValue(SplitKey, Settings.Split);
    file.sync();
    return file.status() == QSettings::NoError;
}
