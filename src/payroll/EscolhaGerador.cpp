/*
 * Maps a layout number and a company code to the generator that writes the export file, through
 * three tables read in a fixed order: layouts 1 to 15 and 17, then the company code lists, then
 * layouts 16 and 18 to 25. A layout in the first table wins over any company format, and a company
 * format wins over a layout of the last table.
 */
#include "Geradores.h"

#include <QHash>

#include <utility>

namespace {

// Layouts tested before the company codes.
const QHash<int, Gerador> kLayoutsPrimeiro = {
    {1, Layout1},   {2, Layout2},   {3, Layout3},   {4, Layout4},   {5, Layout5},   {6, Layout6},
    {7, Layout7},   {8, Layout8},   {9, Layout9},   {10, Layout10}, {11, Layout11}, {12, Layout12},
    {13, Layout13}, {14, Layout14}, {15, Layout15}, {17, Layout17},
};

// Company codes, in the order they are tested.
const QList<std::pair<QList<int>, Gerador>> kFirmas = {
    {{123, 125, 1020, 6031, 5408, 5426, 6034, 6035, 7039, 7040, 7041}, FarmaciaEMercado},
    {{91, 92, 93, 94}, PastasFarmaciaSupermercado},
    {{126}, CabecalhoDetalheRodape},
    {{1071, 1072}, RemessaPorConvenio},
    {{591}, MatriculaEValor},
    {{215, 226, 258}, RegistrosDatados},
    {{1131}, ValoresSeparadosPorVirgula},
    {{1963}, CpfEValor},
};

// Layouts tested after the company codes.
const QHash<int, Gerador> kLayoutsDepois = {
    {16, Layout16}, {18, Layout18}, {19, Layout19}, {20, Layout20}, {21, Layout21},
    {22, Layout22}, {23, Layout23}, {24, Layout24}, {25, Layout25},
};

} // namespace

Gerador EscolheGerador(int layout, const QString &firma)
{
    if (const Gerador gerador = kLayoutsPrimeiro.value(layout))
        return gerador;
    const int numero = NumeroFirma(firma);
    // The first list holding the code wins; layout 16 with company 126 gives
    // CabecalhoDetalheRodape, not Layout16.
    for (const auto &[codigos, gerador] : kFirmas) {
        if (codigos.contains(numero))
            return gerador;
    }
    // value gives a null generator for a layout in neither table, such as 26, which GeraArquivo
    // reports.
    return kLayoutsDepois.value(layout);
}
