// Throughput of the cipher on 1 MiB and 16 MiB texts, side by side with memcpy of the same bytes,
// and the time of an envelope write+read of a 64 KiB configuration text.
// Throughput always counts the plain text's bytes, whatever the operation reads or writes.

#include "Cifra.h"
#include "Envelope.h"
#include "PaginaCodigo.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr QStringView kChaveSessao = u"A1B2C3D4";

// Codes 1 to 254 of the code page, as frames and configuration files carry them.
QByteArray textoDeTeste(qsizetype tamanho)
{
    QRandomGenerator gerador(4890);
    QByteArray bytes(tamanho, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(1 + gerador.bounded(254));
    return bytes;
}

struct Caso
{
    std::string operacao;
    qsizetype tamanho;
};

std::map<std::string, Caso> &casos()
{
    static std::map<std::string, Caso> mapa;
    return mapa;
}

void registra(const std::string &operacao, qsizetype tamanho, std::function<void(benchmark::State &)> corpo)
{
    const std::string nome = operacao + "/" + std::to_string(tamanho >> 20) + "MiB";
    casos()[nome] = {operacao, tamanho};
    benchmark::RegisterBenchmark(nome.c_str(), [corpo, tamanho](benchmark::State &estado) {
        corpo(estado);
        estado.SetBytesProcessed(estado.iterations() * tamanho);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

void registraCifra(qsizetype tamanho)
{
    const QByteArray texto8 = textoDeTeste(tamanho);
    const QString texto = De8Bits(texto8);

    registra("memcpy", tamanho, [texto8](benchmark::State &estado) {
        QByteArray destino(texto8.size(), Qt::Uninitialized);
        for (auto _ : estado) {
            std::memcpy(destino.data(), texto8.constData(), size_t(texto8.size()));
            benchmark::DoNotOptimize(destino.data());
            benchmark::ClobberMemory();
        }
    });
    registra("CodificaHex_C", tamanho, [texto](benchmark::State &estado) {
        for (auto _ : estado)
            benchmark::DoNotOptimize(CodificaHex(u"C", texto, kChaveCifra));
    });
    registra("CodificaHex_D", tamanho, [texto](benchmark::State &estado) {
        const QString cifrado = *CodificaHex(u"C", texto, kChaveCifra);
        for (auto _ : estado)
            benchmark::DoNotOptimize(CodificaHex(u"D", cifrado, kChaveCifra));
    });
    registra("CifraQuadro", tamanho, [texto8](benchmark::State &estado) {
        for (auto _ : estado)
            benchmark::DoNotOptimize(CifraQuadro(kChaveSessao, texto8));
    });
    // The caller keeps its frame, so each call pays for its own copy, as a caller would.
    registra("DecifraQuadro", tamanho, [texto8](benchmark::State &estado) {
        const QByteArray quadro = CifraQuadro(kChaveSessao, texto8);
        for (auto _ : estado)
            benchmark::DoNotOptimize(DecifraQuadro(kChaveSessao, quadro));
    });
}

void registraEnvelope()
{
    const QString texto = De8Bits(textoDeTeste(64 * 1024));
    benchmark::RegisterBenchmark("Envelope_grava_le/64KiB", [texto](benchmark::State &estado) {
        for (auto _ : estado)
            benchmark::DoNotOptimize(LeConfiguracao(GravaConfiguracao(texto)));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The console report, and then a summary of MB/s and the ratio to memcpy of the same size.
class Resumo : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &execucoes) override
    {
        for (const Run &execucao : execucoes) {
            if (execucao.run_type == Run::RT_Iteration && !execucao.error_occurred)
                m_execucoes.push_back(execucao);
        }
        ConsoleReporter::ReportRuns(execucoes);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> megabytesPorSegundo;
        for (const Run &execucao : m_execucoes) {
            const auto caso = casos().find(execucao.benchmark_name());
            if (caso != casos().end())
                megabytesPorSegundo[execucao.benchmark_name()] = caso->second.tamanho / segundos(execucao) / 1e6;
        }
        std::printf("\n%-28s %12s %12s\n", "operation", "MB/s", "x memcpy");
        for (const Run &execucao : m_execucoes) {
            const std::string nome = execucao.benchmark_name();
            const auto caso = casos().find(nome);
            if (caso == casos().end()) {
                std::printf("%-28s %9.2f ms per round trip\n", nome.c_str(), segundos(execucao) * 1e3);
                continue;
            }
            const std::string referencia = "memcpy" + nome.substr(nome.find('/'));
            const double mbs = megabytesPorSegundo[nome];
            const auto memcpy = megabytesPorSegundo.find(referencia);
            if (memcpy == megabytesPorSegundo.end())
                std::printf("%-28s %12.1f\n", nome.c_str(), mbs);
            else
                std::printf("%-28s %12.1f %12s\n", nome.c_str(), mbs, razao(mbs / memcpy->second).c_str());
        }
    }

private:
    static double segundos(const Run &execucao)
    {
        return execucao.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(execucao.time_unit);
    }
    // "1/12.3" for a fraction, "1.00" for memcpy itself.
    static std::string razao(double r)
    {
        char texto[32];
        if (r >= 0.995)
            std::snprintf(texto, sizeof texto, "%.2f", r);
        else
            std::snprintf(texto, sizeof texto, "1/%.1f", 1 / r);
        return texto;
    }

    std::vector<Run> m_execucoes;
};

} // namespace

int main(int argc, char **argv)
{
    for (qsizetype mebibytes : {1, 16})
        registraCifra(mebibytes << 20);
    registraEnvelope();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Resumo resumo;
    benchmark::RunSpecifiedBenchmarks(&resumo);
    benchmark::Shutdown();
    return 0;
}
