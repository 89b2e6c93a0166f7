/*
 * Serves fonts out of one array indexed by slot. font() returns a filled slot as it stands and
 * otherwise creates the font through the matching pz_ function, while setFont() fills a slot
 * directly, so a font assigned before its first read is never looked up or counted.
 */
#include "toolkit/OMBFontManeger.h"

#include "toolkit/PZCustomFont.h"

OMBFontManeger &OMBFontManeger::sharedInstance()
{
    static OMBFontManeger manager;
    return manager;
}

QFont OMBFontManeger::font(Slot slot)
{
    // A reference into the array: the assignments in the switch fill the cache itself, so the next
    // call for this slot returns early.
    std::optional<QFont> &kept = m_fonts[slot];
    if (kept)
        return *kept;
    ++m_lookups;
    switch (slot) {
    case PingfangRegular9: kept = pz_pingfangRegularFontWithSize(9); break;
    case PingfangRegular12: kept = pz_pingfangRegularFontWithSize(12); break;
    case PingfangRegular14: kept = pz_pingfangRegularFontWithSize(14); break;
    case PingfangRegular15: kept = pz_pingfangRegularFontWithSize(15); break;
    case PingfangMedium12: kept = pz_pingfangMediumFontWithSize(12); break;
    case PingfangMedium13: kept = pz_pingfangMediumFontWithSize(13); break;
    case PingfangMedium14: kept = pz_pingfangMediumFontWithSize(14); break;
    case PingfangMedium20: kept = pz_pingfangMediumFontWithSize(20); break;
    case YaheiBold12: kept = pz_yaheiBoldFontWithSize(12); break;
    case YaheiBold13: kept = pz_yaheiBoldFontWithSize(13); break;
    case YaheiBold14: kept = pz_yaheiBoldFontWithSize(14); break;
    case YaheiBold16: kept = pz_yaheiBoldFontWithSize(16); break;
    case YaheiBold20: kept = pz_yaheiBoldFontWithSize(20); break;
    case YaheiRegular14: kept = pz_yaheiRegularFontWithSize(14); break;
    case SlotCount: break;
    }
    return kept.value_or(QFont());
}
