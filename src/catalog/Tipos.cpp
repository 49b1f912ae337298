/*
 * Maps each TPrograma value to its own name by indexing a table kept in enumeration order.
 */
#include "Tipos.h"

#include <array>

namespace {
// In the order of the enumeration.
constexpr std::array<QStringView, 18> kNomesProgramas = {
    u"PrNDF", u"PrAdministrador", u"PrOperadora", u"PrPDVVirtual", u"PrAssociacaoComercial",
    u"PrSindicatoPublico", u"PrFederacaoPublico", u"PrSindicatoPrivado", u"PrSite", u"PrSMS",
    u"PrConcentrador", u"PrBD_ZUZU", u"PrWebService", u"PrSmartphoneIOS", u"PrSmartphoneANDROID",
    u"PrSmartphoneWINDOWS", u"PrEmissor", u"PrEmpregador",
};
// Fails the build unless the table has exactly one name for each value up to PrEmpregador.
static_assert(kNomesProgramas.size() == std::size_t(TPrograma::PrEmpregador) + 1);
} // namespace

QStringView NomePrograma(TPrograma programa)
{
    // .at throws std::out_of_range for a value cast from outside the enumeration.
    return kNomesProgramas.at(std::size_t(programa));
}
