/*
 * Swaps the calling thread's locale for a copy whose numeric part is "C" and puts the earlier one
 * back on destruction.
 */
#include "foundation/i18n/CNumbers.h"

CNumbers::CNumbers()
{
    const locale_t current = uselocale(static_cast<locale_t>(0));
    const locale_t base = duplocale(current);
    if (base == static_cast<locale_t>(0))
        return;
    m_ours = newlocale(LC_NUMERIC_MASK, "C", base);
    if (m_ours == static_cast<locale_t>(0)) {
        // newlocale takes over base only when it succeeds; after a failure base still has to be
        // freed here.
        freelocale(base);
        return;
    }
    m_previous = uselocale(m_ours);
}

CNumbers::~CNumbers()
{
    if (m_ours == static_cast<locale_t>(0))
        return;
    uselocale(m_previous);
    freelocale(m_ours);
}
