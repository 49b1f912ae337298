/*
 * Composes the workstation's outgoing messages by concatenating fixed-width padded fields that end
 * in the G_V_P trailer. Logon enciphers a terminal token under the terminal key. Request texts are
 * matched by prefix against two command tables, then by a leading S, and otherwise fall back to
 * EXECUTA.
 */
#include "Mensagens.h"

#include "Cifra.h"
#include "PaginaCodigo.h"
#include "Textos.h"

#include <array>

namespace {

// Builds a fixed-width field through Preenche with a space filler.
QString campo(const QString &texto, int largura) { return Preenche(texto, u" ", false, largura); }

// Commands sent as "TC", terminal, command and arguments. Each list is tested in order by
// prefix, so a longer name stands before a shorter one that begins it.
constexpr std::array<QStringView, 20> kListaA = {
    u"CVENDA", u"C_CARTAO", u"CBVENDA", u"RVENDAP", u"RVENDA", u"CPARCE", u"CFOLHA",
    u"EFOLHA", u"SALDO_S", u"SALDO", u"P_VENDAN", u"PVENDAD", u"P_VENDA", u"P_SALDO_P",
    u"CONSTERMRM", u"AP_SITEF01", u"CONFTERMRM", u"ARQUIVO", u"FUNCAO", u"P_SM",
};

// Commands with one space between the command field and the arguments.
constexpr std::array<QStringView, 79> kListaB = {
    u"IFUNCIS", u"AFUNCIS", u"EFUNCIS", u"IFUNCIF", u"AFUNCIF", u"EFUNCIF", u"IFUNCIA",
    u"VFUNCIA", u"VSALDOA", u"VREXTRA", u"VFIRMAA", u"RFUNCIA", u"RDEPENA", u"VDEPENA",
    u"ICARTAA", u"AFUNCIA", u"ACONFIG", u"IDEPENA", u"ADEPENA", u"EFUNCIA", u"EDEPENA",
    u"ASENHAA", u"001RVENA", u"001EVENA", u"IEMPREA", u"ICOBRANA", u"BCOBRANA", u"CCREDITA",
    u"FCREDITA", u"ICOMERCA", u"ACOMERCA", u"VCOMERCA", u"VTERMINA", u"VPUSUARA", u"APUSUARA",
    u"VTMCLIEA", u"VCREDITA", u"VCCREDIA", u"VCONFIGA", u"VPLANOAA", u"VTDPLANA", u"VTPLANOA",
    u"VPGCOMEA", u"VRCCOMEA", u"VCLIPGPA", u"VRELCLIA", u"VPGPLANA", u"001VRECA", u"001VNEGA",
    u"CTMCLIEA", u"FCARTAO", u"GMALADIA", u"BBOLETOA", u"VBOLETOA", u"CBOLETOA", u"GBOLETOA",
    u"ECREDITOA", u"PCREDENA", u"PPGCREDA", u"PRCCREDA", u"BOLCREDA", u"VCACUMUA", u"VCOBRANA",
    u"VPARCELA", u"VVENDAA", u"VEXTRAA", u"AFUNFOT", u"GBOLEFU", u"CBOLEFU", u"BBOLEFU",
    u"ABOLEFU", u"GBOLETFF", u"GRESCISF", u"IDEPENDF", u"ADEPENDF", u"EDEPENDF", u"GBOLETOF",
    u"CBOLETOF", u"BBOLETOF",
};

// Returns the first listed name that starts the request, or an empty view when none does. Order
// decides the match: "RVENDAP12" matches RVENDAP rather than RVENDA only because RVENDAP is listed
// first.
template <std::size_t N>
QStringView procura(const std::array<QStringView, N> &lista, const QString &pedido)
{
    for (QStringView nome : lista) {
        if (pedido.startsWith(nome))
            return nome;
    }
    return {};
}

// Layout is "TC", the terminal in 11 columns, the command in 10, the separator, the arguments,
// then " G_V_P" with a leading space, unlike the trailer of the logon answers.
QString comando(const QString &numeroTerminal, QStringView nome, QStringView separador, QStringView argumentos)
{
    return QStringLiteral("TC") + campo(numeroTerminal, 11) + campo(nome.toString(), 10) + separador.toString()
           + argumentos.toString() + QStringLiteral(" G_V_P");
}

} // namespace

QString MensagemLogon(const QString &numeroTerminal, const QString &chaveTerminal, QTime hora)
{
    const QString token = QStringLiteral("TERMINAL") + Preenche(numeroTerminal, u" ", false, 11);
    // The token is converted to 8-bit bytes before enciphering, and the result is converted back
    // below, so each byte stays one character.
    const QByteArray tokenCifrado = CifraQuadro(Texto8Bits(chaveTerminal), Para8Bits(token), hora);
    // Unlike the token's padding, the number sent in clear is filled with "0" to 10 columns.
    return QStringLiteral("ZUZU0010slimt") + Preenche(numeroTerminal, u"0", false, 10) + De8Bits(tokenCifrado);
}

QString MensagemTT(const QString &numeroTerminal)
{
    // Eight spaces separate terminal and version, and no space precedes G_V_P here.
    return QStringLiteral("TT") + campo(numeroTerminal, 11) + QString(8, u' ') + campo(kVersaoPrograma.toString(), 10) + QStringLiteral("G_V_P");
}

QString MensagemTV(const QString &numeroTerminal)
{
    return QStringLiteral("TV") + campo(numeroTerminal, 11) + QStringLiteral("G_V_P");
}

QString MensagemTF(const QString &numeroTerminal)
{
    return QStringLiteral("TF") + campo(numeroTerminal, 11) + QStringLiteral("G_V_P");
}

QString MensagemComando(const QString &numeroTerminal, const QString &pedido)
{
    // Checked before the tables, so this request never becomes a TC command.
    if (pedido.startsWith(u"ATUALIZAR_SISTEMA"))
        return kMensagemVersao.toString();
    // The matched name is cut from the request and the rest becomes the arguments. For example,
    // "SALDO123" gives command SALDO and arguments "123", with no separator.
    if (const QStringView nome = procura(kListaA, pedido); !nome.isEmpty())
        return comando(numeroTerminal, nome, {}, QStringView(pedido).sliced(nome.size()));
    if (const QStringView nome = procura(kListaB, pedido); !nome.isEmpty())
        return comando(numeroTerminal, nome, u" ", QStringView(pedido).sliced(nome.size()));
    // Any other request beginning with S is sent whole, as the arguments of RETAGUARDA.
    if (pedido.startsWith(u'S'))
        return comando(numeroTerminal, u"RETAGUARDA", {}, pedido);
    return comando(numeroTerminal, u"EXECUTA", {}, pedido);
}
