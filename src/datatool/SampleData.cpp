/*
 * Supplies the fixed contents of a new data folder: 15 week.ini lines, six generated sounds, two
 * placeholder stations and a 14-bell school day. The timetable's bell names 预备, 上课 and 下课 match
 * the sound files under 铃声.
 */
#include "datatool/SampleData.h"

namespace datatool {
namespace {

// Pitches of the notes used, in Hz.
constexpr double G4 = 392.00, A4 = 440.00, C5 = 523.25, D5 = 587.33, E5 = 659.25, F5 = 698.46,
                 G5 = 783.99, A5 = 880.00, C6 = 1046.50;

} // namespace

QStringList SampleSettings()
{
    // SettingsFileBytes writes these lines under [week] in this order.
    return {
        QStringLiteral("port=1"),
        QStringLiteral("关机状态=0"),
        QStringLiteral("关机时间=17:30"),
        QStringLiteral("校对时间=7:00"),
        QStringLiteral("skin=3"),
        QStringLiteral("是否校对时间=0"),
        QStringLiteral("标题=XX学校铃声系统"),
        QStringLiteral("随机=否"),
        QStringLiteral("电源开提前时间=5"),
        QStringLiteral("gua=60"),
        QStringLiteral("电台索引=1"),
        QStringLiteral("天气预报城市=北京"),
        QStringLiteral("城市同音="),
        QStringLiteral("音乐位置=1"),
        QStringLiteral("打铃状态=1"),
    };
}

QList<SampleSound> SampleSounds()
{
    // Each tone is pitch then seconds. For example, 上课 rises C5, E5, G5 to C6 over 0.5 × 3 + 1.5 =
    // 3 s, which is 132300 samples at 44.1 kHz; 下课 plays the same notes falling.
    return {
        {QStringLiteral("铃声/预备.mp3"), {{A5, 1.0}, {A5, 1.2}}},
        {QStringLiteral("铃声/上课.mp3"), {{C5, 0.5}, {E5, 0.5}, {G5, 0.5}, {C6, 1.5}}},
        {QStringLiteral("铃声/下课.mp3"), {{C6, 0.5}, {G5, 0.5}, {E5, 0.5}, {C5, 1.5}}},
        {QStringLiteral("音乐/小曲一.mp3"),
         {{C5, 0.4}, {C5, 0.4}, {G5, 0.4}, {G5, 0.4}, {A5, 0.4}, {A5, 0.4}, {G5, 0.8}}},
        {QStringLiteral("音乐/小曲二.mp3"),
         {{E5, 0.4}, {D5, 0.4}, {C5, 0.4}, {D5, 0.4}, {E5, 0.4}, {E5, 0.4}, {E5, 0.8}}},
        {QStringLiteral("升旗音乐.mp3"),
         {{G4, 0.4}, {C5, 0.4}, {E5, 0.4}, {G5, 0.8}, {F5, 0.4}, {A4, 0.4}, {C6, 1.2}}},
    };
}

QList<SampleStation> SampleStations()
{
    // Placeholders, to be replaced by the school's own stream addresses; the
    // reserved ".invalid" name never reaches a real host.
    return {
        {QStringLiteral("示例电台一"), QStringLiteral("http://radio1.example.invalid/live")},
        {QStringLiteral("示例电台二"), QStringLiteral("http://radio2.example.invalid/live")},
    };
}

QList<SampleBell> SampleTimetable()
{
    // Times are H:MM:SS with no leading zero on the hour; morning and afternoon each open with 预备
    // ten minutes before the first 上课.
    return {
        {QStringLiteral("7:50:00"), QStringLiteral("预备")},
        {QStringLiteral("8:00:00"), QStringLiteral("上课")},
        {QStringLiteral("8:45:00"), QStringLiteral("下课")},
        {QStringLiteral("8:55:00"), QStringLiteral("上课")},
        {QStringLiteral("9:40:00"), QStringLiteral("下课")},
        {QStringLiteral("10:10:00"), QStringLiteral("上课")},
        {QStringLiteral("10:55:00"), QStringLiteral("下课")},
        {QStringLiteral("11:05:00"), QStringLiteral("上课")},
        {QStringLiteral("11:50:00"), QStringLiteral("下课")},
        {QStringLiteral("13:50:00"), QStringLiteral("预备")},
        {QStringLiteral("14:00:00"), QStringLiteral("上课")},
        {QStringLiteral("14:45:00"), QStringLiteral("下课")},
        {QStringLiteral("14:55:00"), QStringLiteral("上课")},
        {QStringLiteral("15:40:00"), QStringLiteral("下课")},
    };
}

} // namespace datatool
