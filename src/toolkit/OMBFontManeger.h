#pragma once

#include <QFont>

#include <array>
#include <optional>

// The shared font cache: each font is looked up once, on its first read, and kept, because
// the custom controls ask for their fonts in every paint. Assigning a font replaces the kept
// one. Main thread only.
class OMBFontManeger
{
public:
    static OMBFontManeger &sharedInstance();

    QFont fontPingfangRegular9() { return font(PingfangRegular9); }
    QFont fontPingfangRegular12() { return font(PingfangRegular12); } // default of every custom control
    QFont fontPingfangRegular14() { return font(PingfangRegular14); }
    QFont fontPingfangRegular15() { return font(PingfangRegular15); }
    QFont fontPingfangMedium12() { return font(PingfangMedium12); }
    QFont fontPingfangMedium13() { return font(PingfangMedium13); }
    QFont fontPingfangMedium14() { return font(PingfangMedium14); }
    QFont fontPingfangMedium20() { return font(PingfangMedium20); }
    QFont fontYaheiBold12() { return font(YaheiBold12); }
    QFont fontYaheiBold13() { return font(YaheiBold13); }
    QFont fontYaheiBold14() { return font(YaheiBold14); }
    QFont fontYaheiBold16() { return font(YaheiBold16); }
    QFont fontYaheiBold20() { return font(YaheiBold20); }
    QFont fontYaheiRegular14() { return font(YaheiRegular14); }

    void setFontPingfangRegular9(const QFont &f) { setFont(PingfangRegular9, f); }
    void setFontPingfangRegular12(const QFont &f) { setFont(PingfangRegular12, f); }
    void setFontPingfangRegular14(const QFont &f) { setFont(PingfangRegular14, f); }
    void setFontPingfangRegular15(const QFont &f) { setFont(PingfangRegular15, f); }
    void setFontPingfangMedium12(const QFont &f) { setFont(PingfangMedium12, f); }
    void setFontPingfangMedium13(const QFont &f) { setFont(PingfangMedium13, f); }
    void setFontPingfangMedium14(const QFont &f) { setFont(PingfangMedium14, f); }
    void setFontPingfangMedium20(const QFont &f) { setFont(PingfangMedium20, f); }
    void setFontYaheiBold12(const QFont &f) { setFont(YaheiBold12, f); }
    void setFontYaheiBold13(const QFont &f) { setFont(YaheiBold13, f); }
    void setFontYaheiBold14(const QFont &f) { setFont(YaheiBold14, f); }
    void setFontYaheiBold16(const QFont &f) { setFont(YaheiBold16, f); }
    void setFontYaheiBold20(const QFont &f) { setFont(YaheiBold20, f); }
    void setFontYaheiRegular14(const QFont &f) { setFont(YaheiRegular14, f); }

    // How many fonts were created by a lookup so far (assigned ones do not count).
    int lookups() const { return m_lookups; }

private:
    enum Slot {
        PingfangRegular9,
        PingfangRegular12,
        PingfangRegular14,
        PingfangRegular15,
        PingfangMedium12,
        PingfangMedium13,
        PingfangMedium14,
        PingfangMedium20,
        YaheiBold12,
        YaheiBold13,
        YaheiBold14,
        YaheiBold16,
        YaheiBold20,
        YaheiRegular14,
        SlotCount
    };

    OMBFontManeger() = default;
    QFont font(Slot slot);
    void setFont(Slot slot, const QFont &font) { m_fonts[slot] = font; }

    std::array<std::optional<QFont>, SlotCount> m_fonts;
    int m_lookups = 0;
};
