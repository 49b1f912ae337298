/*
 * Builds the server from its configuration and runs its life. escuta starts both executor pools,
 * then the listening socket, then sizes admission from the free descriptors and starts the
 * workers, each given the listening descriptor. para undoes this, and the destructor calls it.
 */
#include "Servidor.h"

#include "Registro.h"
#include "Soquetes.h"
#include "Trabalhador.h"

// m_comandos and m_atendente are built from earlier members, so the order in which the members are
// declared matters here.
Servidor::Servidor(const Banco &banco, ConfiguracaoServidor configuracao, QObject *parent)
    : QObject(parent)
    , m_configuracao(std::move(configuracao))
    , m_comandos(m_configuracao.comandos)
    , m_atendente(m_comandos, m_configuracao.atendimento)
    , m_executoresServidor(banco, Acesso::Completo, m_configuracao.executoresServidor)
    , m_executoresConsulta(banco, Acesso::SomenteLeitura, m_configuracao.executoresConsulta)
{
}

Servidor::~Servidor() { para(); }

bool Servidor::escuta(const QHostAddress &endereco, quint16 porta)
{
    // The database first: a server that cannot reach it does not listen.
    for (Executores *executores : {&m_executoresServidor, &m_executoresConsulta}) {
        // inicia returns an error text on failure; para then stops whichever pool had started.
        if (const std::optional<QString> erro = executores->inicia()) {
            m_erro = QStringLiteral("banco indisponível: %1").arg(*erro);
            para();
            return false;
        }
    }
    m_escuta = Soquetes::Escuta(endereco, porta, &m_erro);
    if (m_escuta < 0) {
        para();
        return false;
    }
    m_endereco = endereco;
    m_porta = Soquetes::PortaLocal(m_escuta);

    // Every thread and connection exists by now: sessions get the descriptors left, less a reserve.
    const int livres = Soquetes::LimiteDescritores() - Soquetes::DescritoresAbertos()
                       - 2 * m_configuracao.trabalhadores - Limites::kDescritoresReservados;
    // Never above the configured count, and at least 1 even when the budget comes out zero or
    // negative.
    const int sessoes = qMax(1, qMin(m_configuracao.sessoes, livres));
    m_admissao = std::make_unique<Admissao>(sessoes, m_configuracao.sessoesPorOrigem, m_configuracao.consultasPorOrigem);
    for (int i = 0; i < qMax(1, m_configuracao.trabalhadores); ++i)
        m_trabalhadores.push_back(std::make_unique<Trabalhador>(*this, m_escuta));
    // Set before any worker starts, so a release never happens without the callback in place.
    m_admissao->aoLiberar([this] {
        for (const std::unique_ptr<Trabalhador> &trabalhador : m_trabalhadores)
            trabalhador->acorda();
    });
    for (const std::unique_ptr<Trabalhador> &trabalhador : m_trabalhadores)
        trabalhador->inicia();
    RegistraEvento(QStringLiteral("servidor ouvindo em %1:%2 (até %3 sessões)").arg(m_endereco.toString()).arg(m_porta).arg(sessoes));
    return true;
}

// Zero before escuta, or after it failed.
int Servidor::sessoesAbertas() const { return m_admissao ? m_admissao->sessoes() : 0; }

void Servidor::para()
{
    // Read first, so that only a server that listened closes the socket and logs; a second call
    // finds m_escuta at -1.
    const bool ouvia = m_escuta >= 0;
    for (const std::unique_ptr<Trabalhador> &trabalhador : m_trabalhadores)
        trabalhador->para();
    // The listening descriptor is closed only after every worker given it has stopped.
    m_executoresConsulta.para();
    m_executoresServidor.para();
    m_trabalhadores.clear();
    if (ouvia) {
        Soquetes::Fecha(m_escuta);
        m_escuta = -1;
        RegistraEvento(QStringLiteral("servidor parado"));
    }
}
