// The dataset's XML packet reader (its own scanner, VarredorXml) against the same reading done
// with Qt's QXmlStreamReader, on two packets: the 32 MiB program file of a download (one Base64
// blob) and 50,000 short rows of the usual field types. Both build the same table with the same
// value functions; only the XML parsing differs. Timed on CPU time (the machines it runs on are
// shared); the summary gives each packet's ratio QXmlStreamReader / VarredorXml.

#include "ConjuntoDados.h"
#include "LeitorPacoteXml.h"
#include "ValoresPacote.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <cstdio>
#include <map>
#include <string>

namespace {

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
    dados.defineCampos({{QStringLiteral("CONTROLE"), TipoCampo::Inteiro, 0, 0},
                        {QStringLiteral("NOME"), TipoCampo::Texto, 40, 0},
                        {QStringLiteral("VALOR"), TipoCampo::Decimal, 12, 2},
                        {QStringLiteral("DIA"), TipoCampo::Data, 0, 0},
                        {QStringLiteral("QUANDO"), TipoCampo::DataHora, 0, 0},
                        {QStringLiteral("ATIVO"), TipoCampo::Logico, 0, 0}});
    QRandomGenerator gerador(50000);
    const QDate dia(2024, 3, 15);
    for (int i = 0; i < 50000; ++i) {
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
    QXmlStreamReader leitor(QString::fromLatin1(pacote));
    Tabela lida;
    QHash<QString, int> colunaDoAtributo;
    auto mesmoNome = [](QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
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
        if (mesmoNome(leitor.name(), u"DATAPACKET") || mesmoNome(leitor.name(), u"METADATA")
            || mesmoNome(leitor.name(), u"FIELDS") || mesmoNome(leitor.name(), u"ROWDATA"))
            continue;
        const QXmlStreamAttributes atributos = leitor.attributes();
        if (mesmoNome(leitor.name(), u"FIELD")) {
            const std::optional<TipoCampo> tipo = TipoDoPacote(atributo(atributos, u"fieldtype"), atributo(atributos, u"SUBTYPE"));
            Campo campo;
            campo.nome = atributo(atributos, u"attrname").toString();
            campo.tipo = tipo.value_or(TipoCampo::Texto);
            campo.largura = atributo(atributos, u"WIDTH").toInt();
            campo.decimais = atributo(atributos, u"DECIMALS").toInt();
            colunaDoAtributo.insert(campo.nome.toCaseFolded(), int(lida.campos.size()));
            lida.campos.append(campo);
        } else if (mesmoNome(leitor.name(), u"ROW")) {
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
                const bool lido = tipo == TipoCampo::Blob ? LeBlob(a.value().toLatin1(), &linha[coluna])
                                                          : LeValor(tipo, a.value().toString(), &linha[coluna]);
                if (!lido)
                    return false;
            }
            if ((estado & 3) == 0)
                lida.linhas.append(std::move(linha));
        }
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
    return LePacoteXml(pacote, tabela, &erro);
}

using Leitor = bool (*)(QByteArrayView, Tabela *);

// Reader names and packet names of the benchmarks, to pair them in the summary.
std::map<std::string, std::pair<std::string, std::string>> &casos()
{
    static std::map<std::string, std::pair<std::string, std::string>> mapa;
    return mapa;
}

void registra(const std::string &leitor, Leitor le, const std::string &pacote, const QByteArray &bytes)
{
    const std::string nome = leitor + "/" + pacote;
    casos()[nome] = {leitor, pacote};
    benchmark::RegisterBenchmark(nome.c_str(), [le, bytes](benchmark::State &estado) {
        for (auto _ : estado) {
            Tabela tabela;
            if (!le(bytes, &tabela))
                estado.SkipWithError("pacote não lido");
            benchmark::DoNotOptimize(tabela);
        }
    })->Unit(benchmark::kMillisecond);
}

// The console report, then each packet's time with both readers and their ratio.
class Resumo : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &execucoes) override
    {
        for (const Run &execucao : execucoes) {
            const auto caso = casos().find(execucao.run_name.function_name);
            if (execucao.run_type == Run::RT_Iteration && !execucao.error_occurred && caso != casos().end())
                m_ms[caso->second.second][caso->second.first] = execucao.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(execucoes);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-16s %14s %18s %10s\n", "pacote", "VarredorXml ms", "QXmlStreamReader ms", "razao");
        for (const auto &[pacote, tempos] : m_ms) {
            const double varredor = tempos.at("VarredorXml");
            const double qt = tempos.at("QXmlStreamReader");
            std::printf("%-16s %14.1f %18.1f %9.2fx\n", pacote.c_str(), varredor, qt, qt / varredor);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> m_ms;
};

} // namespace

int main(int argc, char **argv)
{
    const QList<std::pair<std::string, QByteArray>> pacotes = {{"programa32MiB", pacoteDoPrograma()},
                                                               {"50000linhas", pacoteDeLinhasCurtas()}};
    for (const auto &[nome, bytes] : pacotes) {
        Tabela porVarredor, porQt;
        if (!lePacoteComVarredorXml(bytes, &porVarredor) || !lePacoteComQXmlStreamReader(bytes, &porQt)
            || porVarredor.campos != porQt.campos || porVarredor.linhas != porQt.linhas) {
            std::fprintf(stderr, "os leitores divergem no pacote %s\n", nome.c_str());
            return 1;
        }
        registra("VarredorXml", lePacoteComVarredorXml, nome, bytes);
        registra("QXmlStreamReader", lePacoteComQXmlStreamReader, nome, bytes);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Resumo resumo;
    benchmark::RunSpecifiedBenchmarks(&resumo);
    benchmark::Shutdown();
    return 0;
}
