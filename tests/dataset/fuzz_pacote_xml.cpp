// Any input either fails to load, leaving the dataset as it was, or loads into a dataset whose
// XML packet reads back to the same packet. Read the way the link reads it, with its Base64 runs
// decoded and taken out as it arrives, it loads the same, or fails with the same reason.
//
// Random bytes never reach the packet's structure (its element names are compared without case,
// which libFuzzer does not see), so a run given an empty corpus folder first writes seed packets
// into it: one written by a dataset with every field type, and one with the forms only readers meet.
#include "ConjuntoDados.h"
#include "DecodificacaoAntecipada.h"
#include "LeitorPacoteXml.h"
#include "SementesFuzz.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray pacoteDeTodosOsTipos()
{
    ConjuntoDados dados;
    dados.defineCampos({
        {QStringLiteral("nome"), TipoCampo::Texto, 30, 0},
        {QStringLiteral("qtd"), TipoCampo::Inteiro, 0, 0},
        {QStringLiteral("valor"), TipoCampo::Decimal, 12, 2},
        {QStringLiteral("taxa"), TipoCampo::Real, 0, 0},
        {QStringLiteral("ativo"), TipoCampo::Logico, 0, 0},
        {QStringLiteral("dia"), TipoCampo::Data, 0, 0},
        {QStringLiteral("hora"), TipoCampo::Hora, 0, 0},
        {QStringLiteral("quando"), TipoCampo::DataHora, 0, 0},
        {QStringLiteral("anexo"), TipoCampo::Blob, 0, 0},
        {QStringLiteral("nota"), TipoCampo::Memo, 0, 0},
    });
    dados.abre();
    const QDate dia(2024, 3, 15);
    const QTime hora(14, 30, 5, 250);
    dados.acrescentaLinha({QStringLiteral("A & B \"Ç\" <\U0001F600>"), 3, 1234.5, 0.125, true, dia, hora,
                           QDateTime(dia, hora, Qt::UTC), QByteArray("\x00\x01\xFF", 3), QStringLiteral("linha\r\nnova")});
    dados.acrescentaLinha({});
    return dados.xml();
}

// The packet read whole and read with its runs taken out as it arrives in pieces of 7 bytes (runs
// from 8 characters on, so that short inputs have them) must agree.
void comparaComAntecipacao(QByteArrayView pacote)
{
    QByteArray texto;
    DecodificacaoAntecipada antecipacao(pacote.size(), 8);
    for (qsizetype i = 0; i < pacote.size(); i += 7) {
        texto += pacote.sliced(i, qMin<qsizetype>(7, pacote.size() - i));
        antecipacao.compacta(texto);
    }
    Tabela inteiro, compactado;
    QString erroInteiro, erroCompactado;
    const bool ok = LePacoteXml(pacote, &inteiro, &erroInteiro);
    if (LePacoteXml(texto, &compactado, &erroCompactado, antecipacao.trechos(texto)) != ok
        || erroCompactado != erroInteiro || compactado.campos != inteiro.campos || compactado.linhas != inteiro.linhas)
        std::abort();
}

const QByteArray kPacoteDeLeitor =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<!-- comentário --><!DOCTYPE x>\n"
    "<datapacket Version='2.0'><METADATA><FIELDS>\n"
    " <FIELD attrname=\"nome\" fieldname=\"Nome\" fieldtype=\"string\" WIDTH=\"30\"/>\n"
    " <FIELD attrname=\"dh\" fieldtype=\"SQLdateTime\"/>\n"
    " <FIELD attrname=\"h\" fieldtype=\"time\"/>\n"
    " <FIELD attrname=\"u\" fieldtype=\"ui8\"/>\n"
    " <FIELD attrname=\"m\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>\n"
    " <FIELD attrname=\"f\" fieldtype=\"fixedFMT\" DECIMALS=\"70\" WIDTH=\"-3\"/>\n"
    " <FIELD attrname=\"n\" fieldtype=\"nested\"><FIELDS/></FIELD>\n"
    "</FIELDS><PARAMS LCID=\"1046\" CHANGE_LOG=\"2 0 4\"/></METADATA>\n"
    "<ROWDATA><![CDATA[ <ROW/> ]]>\n"
    " <ROW nome=\"&#233;&#xE9;&#55357;&#56832;&lt;&amp&bogus;\" dh=\"2024-03-15 14:30\" h=\"143005250\" u=\"18\" "
    "m=\"texto\" f=\"-1.5e3\"/>\n"
    " <ROW RowState=\"4\" NOME=\"velha\" dh=\"20231231\" h=\"23:59:59.999Z\"/>\n"
    " <ROW RowState=\"1\" nome=\"apagada\"/>\n"
    "</ROWDATA></datapacket>";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    SemeiaCorpusVazio(*argc, *argv, [] { return QList<QByteArray>{pacoteDeTodosOsTipos(), kPacoteDeLeitor}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArrayView pacote(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    comparaComAntecipacao(pacote);
    ConjuntoDados conjunto;
    conjunto.defineCampos({{QStringLiteral("antes"), TipoCampo::Texto, 0, 0}});
    const QByteArray vazio = conjunto.xml();
    if (!conjunto.carregaXml(pacote)) {
        if (conjunto.xml() != vazio || conjunto.ativo())
            std::abort();
        return 0;
    }
    for (conjunto.primeiro(); !conjunto.fim(); conjunto.proximo()) {
        for (const Campo &campo : conjunto.campos()) {
            conjunto.texto(campo.nome);
            conjunto.blob(campo.nome);
        }
    }
    conjunto.binario();

    const QByteArray escrito = conjunto.xml();
    ConjuntoDados relido;
    if (!relido.carregaXml(escrito) || relido.campos() != conjunto.campos()
        || relido.quantidadeLinhas() != conjunto.quantidadeLinhas())
        std::abort();
    // Decimal values are rounded to their scale on the first write; from then on it is stable.
    const QByteArray reescrito = relido.xml();
    ConjuntoDados terceiro;
    if (!terceiro.carregaXml(reescrito) || terceiro.xml() != reescrito)
        std::abort();
    return 0;
}
