#pragma once
// Runs the registered Google Benchmark benchmarks with the console report, keeping each
// benchmark's CPU time of every repetition, and then hands them to a summary: the machines the
// benchmarks run on are shared, so a summary takes the best repetition and shows the spread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// CPU seconds of each repetition, by benchmark name, in the order the benchmarks ran.
class TemposDasRepeticoes
{
public:
    void acrescenta(const std::string &nome, double segundos)
    {
        if (m_tempos.find(nome) == m_tempos.end())
            m_ordem.push_back(nome);
        m_tempos[nome].push_back(segundos);
    }
    const std::vector<std::string> &nomes() const { return m_ordem; }
    bool tem(const std::string &nome) const { return m_tempos.find(nome) != m_tempos.end(); }
    double melhor(const std::string &nome) const { return *std::ranges::min_element(m_tempos.at(nome)); }
    double pior(const std::string &nome) const { return *std::ranges::max_element(m_tempos.at(nome)); }
    // How much slower the worst repetition was than the best, in percent.
    double espalhamento(const std::string &nome) const { return (pior(nome) / melhor(nome) - 1) * 100; }

private:
    std::vector<std::string> m_ordem;
    std::map<std::string, std::vector<double>> m_tempos;
};

inline int RodaBenchmarks(int argc, char **argv, const std::function<void(const TemposDasRepeticoes &)> &resumo)
{
    class Relatorio : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run> &execucoes) override
        {
            for (const Run &execucao : execucoes) {
                if (execucao.run_type == Run::RT_Iteration && !execucao.error_occurred)
                    tempos.acrescenta(execucao.run_name.function_name,
                                      execucao.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(execucao.time_unit));
            }
            ConsoleReporter::ReportRuns(execucoes);
        }
        TemposDasRepeticoes tempos;
    };

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();
    resumo(relatorio.tempos);
    return 0;
}
