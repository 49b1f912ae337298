#pragma once
// The central server: listens on one address, and spreads the connections over a few worker
// threads, each an event loop over its own sessions' sockets. Database work runs on two sets of
// executor threads with connections opened at start: the server's own statements (logon,
// installation codes, program files) on one, client SQL on the other, so that logons never wait
// behind queries. Everything is created by escuta(); nothing is created per connection but the
// session itself.

#include "Admissao.h"
#include "Atendente.h"
#include "Banco.h"
#include "Comandos.h"
#include "Executores.h"
#include "Limites.h"

#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

class Trabalhador;

struct ConfiguracaoServidor
{
    ConfiguracaoComandos comandos;
    ConfiguracaoAtendimento atendimento;
    int trabalhadores = Limites::kTrabalhadores;
    int executoresServidor = Limites::kExecutoresServidor;
    int executoresConsulta = Limites::kExecutoresConsulta;
    int sessoes = Limites::kSessoes;
    int sessoesPorOrigem = Limites::kSessoesPorOrigem;
    int consultasPorOrigem = Limites::kConsultasPorOrigem;
    int prazoLogonMs = Limites::kPrazoLogonMs;
    int prazoOciosoMs = Limites::kPrazoOciosoMs;
    int prazoQuadroMs = Limites::kPrazoQuadroMs;
    int prazoEscritaMs = Limites::kPrazoEscritaMs;
    int prazoInstrucaoMs = Limites::kPrazoInstrucaoMs;
    qsizetype maiorQuadro = Limites::kMaiorQuadro;
    qsizetype saidaPendente = Limites::kSaidaPendente;
};

class Servidor : public QObject
{
    Q_OBJECT
public:
    Servidor(const Banco &banco, ConfiguracaoServidor configuracao, QObject *parent = nullptr);
    ~Servidor() override;

    // Opens the database connections, starts the threads and listens; false with erro() when
    // any of it failed (nothing is left running then).
    bool escuta(const QHostAddress &endereco, quint16 porta);
    QString erro() const { return m_erro; }
    QHostAddress endereco() const { return m_endereco; }
    quint16 porta() const { return m_porta; }
    int sessoesAbertas() const;

    // Stops listening, closes every session and drops the work still waiting, quietly.
    void para();

    // For the worker threads.
    const ConfiguracaoServidor &configuracao() const { return m_configuracao; }
    const Atendente &atendente() const { return m_atendente; }
    Admissao &admissao() { return *m_admissao; }
    Executores &executoresServidor() { return m_executoresServidor; }
    Executores &executoresConsulta() { return m_executoresConsulta; }
    quint64 novaTarefa() { return ++m_tarefas; }

private:
    ConfiguracaoServidor m_configuracao;
    Comandos m_comandos;
    Atendente m_atendente;
    Executores m_executoresServidor;
    Executores m_executoresConsulta;
    std::unique_ptr<Admissao> m_admissao;
    std::vector<std::unique_ptr<Trabalhador>> m_trabalhadores;
    int m_escuta = -1;
    QHostAddress m_endereco;
    quint16 m_porta = 0;
    QString m_erro;
    std::atomic<quint64> m_tarefas = 0;
};
