// The dataset's XML packet reader (its own scanner, VarredorXml) against the same reading done
// with Qt's QXmlStreamReader, on two packets: the 32 MiB program file of a download (one Base64
// blob) and 50,000 short rows of the usual field types. Both build the same table with the same
// value functions; only the XML parsing differs. Timed on CPU time, best of three repetitions
// (the machines it runs on are shared); the summary gives each packet's ratio
// QXmlStreamReader / VarredorXml.

#include "ConjuntoDados.h"
#include "LeitorPacoteXml.h"
#include "MelhorDeRepeticoes.h"
#include "ValoresPacote.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Builds a one-row packet whose single Blob field holds 32 MiB of random bytes from seed 7, so
// every run parses the same packet; fillRange writes size/4 = 8,388,608 32-bit words, which covers
// every byte.
QByteArray pacoteDoPrograma()
{
    QByteArray programa(32 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(programa.data()), programa.size() / 4);
    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 0, 0}});
    dados.acrescentaLinha({programa});
    return dados.xml();
}

QByteArray pacoteDeLinhasCurtas()
{
    ConjuntoDados dados;
    // Six fields, one of each type the value functions handle, so the row benchmark goes through
    // every non-Blob conversion.
    dados.defineCampos({{QStringLiteral("CONTROLE"), TipoCampo::Inteiro, 0, 0},
                        {QStringLiteral("NOME"), TipoCampo::Texto, 40, 0},
                        {QStringLiteral("VALOR"), TipoCampo::Decimal, 12, 2},
                        {QStringLiteral("DIA"), TipoCampo::Data, 0, 0},
                        {QStringLiteral("QUANDO"), TipoCampo::DataHora, 0, 0},
                        {QStringLiteral("ATIVO"), TipoCampo::Logico, 0, 0}});
    QRandomGenerator gerador(50000);
    const QDate dia(2024, 3, 15);
    for (int i = 0; i < 50000; ++i) {
        // Dates cycle over 400 days from the fixed day; the time is i%24 hours and i%60 minutes
        // and seconds (row 130 gives 10:10:10); every third row is active. The name has non-ASCII
        // letters and an ampersand, so both readers must handle escaped and 8-bit text.
        dados.acrescentaLinha({i, QStringLiteral("Farmácia nº %1 & Cia").arg(gerador.bounded(1000)),
                               gerador.bounded(100000) / 100.0, dia.addDays(i % 400),
                               QDateTime(dia, QTime(i % 24, i % 60, i % 60), Qt::UTC), i % 3 == 0});
    }
    return dados.xml();
}

// The packet read with QXmlStreamReader into the same table as LePacoteXml, for the packets above
// (8-bit text read as Latin-1, names compared without case, unknown elements skipped, rows the
// packet marks as superseded or deleted left out).
bool lePacoteComQXmlStreamReader(QByteArrayView pacote, Tabela *tabela)
{
    // The whole packet is widened to UTF-16 as Latin-1 before parsing, and that conversion is
    // timed as part of this reader.
    QXmlStreamReader leitor(QString::fromLatin1(pacote));
    Tabela lida;
    QHash<QString, int> colunaDoAtributo;
    auto mesmoNome = [](QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // A linear, case-insensitive scan of the attributes; an absent one gives an empty view, so
    // WIDTH and DECIMALS read as 0 when missing.
    auto atributo = [&mesmoNome](const QXmlStreamAttributes &atributos, QStringView nome) {
        for (const QXmlStreamAttribute &a : atributos) {
            if (mesmoNome(a.name(), nome))
                return a.value();
        }
        return QStringView();
    };
    while (!leitor.atEnd()) {
        if (leitor.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The container elements only `continue`, so their children are reached; if they fell
        // through to skipCurrentElement, the whole packet would be skipped.
        if (mesmoNome(leitor.name(), u"DATAPACKET") || mesmoNome(leitor.name(), u"METADATA")
            || mesmoNome(leitor.name(), u"FIELDS") || mesmoNome(leitor.name(), u"ROWDATA"))
            continue;
        const QXmlStreamAttributes atributos = leitor.attributes();
        if (mesmoNome(leitor.name(), u"FIELD")) {
            const std::optional<TipoCampo> tipo = TipoDoPacote(atributo(atributos, u"fieldtype"), atributo(atributos, u"SUBTYPE"));
            Campo campo;
            campo.nome = atributo(atributos, u"attrname").toString();
            // An unrecognised field type is read as text rather than rejected.
            campo.tipo = tipo.value_or(TipoCampo::Texto);
            campo.largura = atributo(atributos, u"WIDTH").toInt();
            campo.decimais = atributo(atributos, u"DECIMALS").toInt();
            // Columns are looked up by case-folded name, so ROW attributes match fields in any
            // case; a repeated field name maps to its later column.
            colunaDoAtributo.insert(campo.nome.toCaseFolded(), int(lida.campos.size()));
            lida.campos.append(campo);
        } else if (mesmoNome(leitor.name(), u"ROW")) {
            // Attributes that a row lacks leave that column as a null QVariant.
            QVariantList linha(lida.campos.size());
            int estado = 0;
            for (const QXmlStreamAttribute &a : atributos) {
                if (mesmoNome(a.name(), u"RowState")) {
                    estado = a.value().toInt();
                    continue;
                }
                const int coluna = colunaDoAtributo.value(a.name().toString().toCaseFolded(), -1);
                if (coluna < 0)
                    continue;
                const TipoCampo tipo = lida.campos[coluna].tipo;
                // Blobs go through LeBlob as Latin-1 bytes and other types through LeValor as
                // text; one bad value fails the whole read.
                const bool lido = tipo == TipoCampo::Blob ? LeBlob(a.value().toLatin1(), &linha[coluna])
                                                          : LeValor(tipo, a.value().toString(), &linha[coluna]);
                if (!lido)
                    return false;
            }
            // Rows with bit 0 or 1 of RowState set are dropped: 2 gives 2&3 = 2 and is left out,
            // while 4 gives 4&3 = 0 and is kept.
            if ((estado & 3) == 0)
                lida.linhas.append(std::move(linha));
        }
        // Consumes everything up to the element's end tag, so the children of FIELD, ROW or an
        // unknown element are never looked at.
        leitor.skipCurrentElement();
    }
    if (leitor.hasError())
        return false;
    *tabela = std::move(lida);
    return true;
}

bool lePacoteComVarredorXml(QByteArrayView pacote, Tabela *tabela)
{
    QString erro;
    // The error text is discarded, because the benchmark needs only success or failure.
    return LePacoteXml(pacote, tabela, &erro);
}

using Leitor = bool (*)(QByteArrayView, Tabela *);

void registra(const std::string &leitor, Leitor le, const std::string &pacote, const QByteArray &bytes)
{
    // The name is "reader/packet", for example "VarredorXml/50000linhas"; resume splits it at the
    // '/' to pair the two readers.
    const std::string nome = leitor + "/" + pacote;
    benchmark::RegisterBenchmark(nome.c_str(), [le, bytes](benchmark::State &estado) {
        for (auto _ : estado) {
            // A fresh table in each iteration, so building and destroying it is timed too.
            Tabela tabela;
            if (!le(bytes, &tabela))
                estado.SkipWithError("pacote não lido");
            benchmark::DoNotOptimize(tabela);
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3);
}

// Each packet's best time with both readers, their ratio, and the spread of the repetitions.
void resume(const TemposDasRepeticoes &tempos)
{
    std::printf("\n%-16s %14s %18s %10s %8s\n", "pacote", "VarredorXml ms", "QXmlStreamReader ms", "razao", "spread");
    for (const std::string &nome : tempos.nomes()) {
        // Only the VarredorXml names drive the table, and each is paired with the QXmlStreamReader
        // run of the same packet; 120 ms against 40 ms prints 3.00x. The spread shown is the
        // larger of the two.
        if (!nome.starts_with("VarredorXml/"))
            continue;
        const std::string pacote = nome.substr(nome.find('/') + 1);
        const std::string &varredor = nome;
        const std::string qt = "QXmlStreamReader/" + pacote;
        if (!tempos.tem(qt))
            continue;
        std::printf("%-16s %14.1f %18.1f %9.2fx %7.0f%%\n", pacote.c_str(), tempos.melhor(varredor) * 1e3,
                    tempos.melhor(qt) * 1e3, tempos.melhor(qt) / tempos.melhor(varredor),
                    std::max(tempos.espalhamento(varredor), tempos.espalhamento(qt)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Both packets are built before any timing starts.
    const QList<std::pair<std::string, QByteArray>> pacotes = {{"programa32MiB", pacoteDoPrograma()},
                                                               {"50000linhas", pacoteDeLinhasCurtas()}};
    for (const auto &[nome, bytes] : pacotes) {
        Tabela porVarredor, porQt;
        // Both readers must yield identical fields and rows before anything is registered;
        // otherwise the program exits with 1 and no benchmark runs.
        if (!lePacoteComVarredorXml(bytes, &porVarredor) || !lePacoteComQXmlStreamReader(bytes, &porQt)
            || porVarredor.campos != porQt.campos || porVarredor.linhas != porQt.linhas) {
            std::fprintf(stderr, "os leitores divergem no pacote %s\n", nome.c_str());
            return 1;
        }
        registra("VarredorXml", lePacoteComVarredorXml, nome, bytes);
        registra("QXmlStreamReader", lePacoteComQXmlStreamReader, nome, bytes);
    }

    return RodaBenchmarks(argc, argv, resume);
}
