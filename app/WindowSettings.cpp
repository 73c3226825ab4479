#include "app/WindowSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString SizeKey = QStringLiteral("Window/Size");
const QString SplitKey = QStringLiteral("Window/Split");
const QString TabKey = QStringLiteral("Window/Tab");
const QString RegionKey = QStringLiteral("Window/Region");
const QString SortColumnKey = QStringLiteral("StationList/SortColumn");
const QString SortOrderKey = QStringLiteral("StationList/SortOrder");
const QString WidthsKey = QStringLiteral("StationList/ColumnWidths");
const QString Descending = QStringLiteral("descending");
const QString Ascending = QStringLiteral("ascending");
// Larger than any screen: a value beyond it is damage, not a size.
constexpr int MaxSide = 32767;
// More columns than the list has ever had: a longer list is damage.
constexpr int MaxColumns = 16;
// The names and codes kept are short; a longer one is damage.
constexpr int MaxNameLength = 64;

QString shortText(const QVariant& Value)
{
    const QString text = Value.toString();
    return text.size() <= MaxNameLength ? text : QString();
}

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
    settings.Tab = shortText(file.value(TabKey));
    settings.Region = shortText(file.value(RegionKey));
    const int column = file.value(SortColumnKey).toInt(&ok);
    if (ok && column >= 0 && column < MaxColumns)
        settings.SortColumn = column;
    settings.SortDescending = file.value(SortOrderKey).toString() == Descending;
    const QStringList widths = file.value(WidthsKey).toStringList();
    if (widths.size() <= MaxColumns) {
        for (const QString& w : widths) {
            const int width = w.toInt(&ok);
            if (!ok || width <= 0 || width > MaxSide) {
                settings.ColumnWidths.clear();
                break;
            }
            settings.ColumnWidths.push_back(width);
        }
    }
    return settings;
}

bool WriteWindowSettings(const TWindowSettings& Settings)
{
    QSettings file(WindowSettingsFile(), QSettings::IniFormat);
    file.setValue(SizeKey, Settings.Size);
    file.setValue(SplitKey, Settings.Split);
    file.setValue(TabKey, Settings.Tab);
    file.setValue(RegionKey, Settings.Region);
    file.setValue(SortColumnKey, Settings.SortColumn);
    file.setValue(SortOrderKey, Settings.SortDescending ? Descending : Ascending);
    QStringList widths;
    for (int w : Settings.ColumnWidths)
        widths.push_back(QString::number(w));
    file.setValue(WidthsKey, widths);
    file.sync();
    return file.status() == QSettings::NoError;
}
