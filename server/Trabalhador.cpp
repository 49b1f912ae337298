/*
 * Runs one worker's event loop on its own thread and sorts each poller event three ways: a
 * cross-thread wake (deliveries, then waiting statements), the listening socket (accepts), or a
 * session socket (write, then read). Bytes read go through trataEntrada, which frames them and
 * hands each message to trataMensagem. Immediate steps are applied in place; the others are queued
 * on executors, and their results come back through entrega and the wake. aplica stores a step,
 * queues its reply and calls escreve, which may resume input. Sessions are raw pointers owned by
 * m_sessoes and deleted only by fecha or at loop end, so callers recheck m_sessoes by id after any
 * call that can close.
 */
#include "Trabalhador.h"

#include "Memoria.h"
#include "Registro.h"
#include "Servidor.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr quint64 kEtiquetaEscuta = ~quint64(0) - 1;
constexpr int kIntervaloPrazosMs = 200;
constexpr int kAceitesPorVez = 64;
// Once a reply frame this large has been sent, the memory left free is given back.
constexpr qsizetype kRespostaGrande = 1 << 20;

// Current time in milliseconds on QDeadlineTimer's clock. Every deadline and pause in this file is
// compared on this scale, and 0 stands for no deadline.
qint64 Agora() { return QDeadlineTimer::current().deadline(); }
// Example: Daqui(200) is 200 ms from now; laco uses it to schedule the next deadline sweep.
qint64 Daqui(int ms) { return Agora() + ms; }

} // namespace

Trabalhador::Trabalhador(Servidor &servidor, int escuta)
    : m_servidor(servidor)
    , m_escuta(escuta)
{
    // Registered the same way verificaPrazos re-adds it when an accept pause ends.
    m_poller.adiciona(m_escuta, kEtiquetaEscuta, Poller::Leitura, true);
}

Trabalhador::~Trabalhador() { para(); }

void Trabalhador::inicia()
{
    // The lambda captures this, so the thread must be joined before the Trabalhador goes away; the
    // destructor does that through para.
    m_thread.reset(QThread::create([this] { laco(); }));
    m_thread->start();
}

void Trabalhador::para()
{
    // The flag is set before the wake, so laco sees it on its next check after espera returns and
    // leaves. The wait then joins the thread, which by then has closed every session.
    m_parar = true;
    m_poller.acorda();
    if (m_thread)
        m_thread->wait();
    m_thread.reset();
}

void Trabalhador::laco()
{
    Poller::Evento eventos[256];
    qint64 proximaVerificacao = Daqui(kIntervaloPrazosMs);
    while (!m_parar) {
        // The timeout is the time left until the next sweep, clamped at 0 so a sweep already due
        // never gives a negative timeout.
        const int n = m_poller.espera(eventos, 256, int(qMax<qint64>(0, proximaVerificacao - Agora())));
        // m_parar is checked per event, so a stop requested mid-batch skips the remaining events.
        for (int i = 0; i < n && !m_parar; ++i) {
            const Poller::Evento &evento = eventos[i];
            // This wake comes from entrega or acorda on other threads. Finished requests are
            // applied first, then sessions waiting for a statement turn try again.
            if (evento.etiqueta == Poller::kAcordar) {
                recebeEntregas();
                retomaConsultas();
                continue;
            }
            if (evento.etiqueta == kEtiquetaEscuta) {
                aceita();
                continue;
            }
            // A tag with no session belongs to one closed earlier in this batch, so its event is
            // dropped.
            Sessao *sessao = m_sessoes.value(evento.etiqueta);
            if (!sessao)
                continue;
            // Edge-triggered: a readable socket is noted, and read whenever the session takes
            // input (now, or once its request or its output is done).
            if (evento.leitura)
                sessao->legivel = true;
            // Writing can close the session on failure, or consume input through escreve and
            // trataEntrada; hence the recheck below before the session is touched again.
            if (evento.escrita && !sessao->saida.isEmpty())
                escreve(*sessao);
            if (!m_sessoes.contains(evento.etiqueta))
                continue;
            // On hang-up, a session that still takes input reads what is left, and le closes it
            // when the read returns 0 or fails. One that cannot take input (request in flight,
            // closing, or output full) is closed now.
            if (evento.fim && !tomaEntrada(*sessao))
                fecha(*sessao, QStringLiteral("desconectou")); // its request goes with it
            else
                le(*sessao);
        }
        // Deadlines are swept at most every kIntervaloPrazosMs, checked after each batch rather
        // than on a separate timer.
        if (Agora() >= proximaVerificacao) {
            verificaPrazos();
            proximaVerificacao = Daqui(kIntervaloPrazosMs);
        }
    }
    // Stopping: every session goes, and its request with it, without a word.
    for (Sessao *sessao : std::as_const(m_sessoes)) {
        Soquetes::Fecha(sessao->descritor);
        // Each session was counted by admiteSessao in aceita, so its origin is released here to
        // keep admission counts balanced.
        m_servidor.admissao().liberaSessao(sessao->origem);
        delete sessao;
    }
    m_sessoes.clear();
    m_quantidade = 0;
}

void Trabalhador::aceita()
{
    // At most kAceitesPorVez connections per wake, so a burst of connections cannot hold up this
    // worker's sessions for long.
    for (int i = 0; i < kAceitesPorVez; ++i) {
        Soquetes::Conexao conexao = Soquetes::Aceita(m_escuta);
        // A negative descriptor without falhou means there is nothing left to accept; only a real
        // failure pauses accepting.
        if (conexao.descritor < 0) {
            if (conexao.falhou) {
                // Out of descriptors (or the like): accepting pauses and resumes on a timer,
                // instead of spinning on a connection that cannot be taken.
                m_poller.remove(m_escuta);
                // The listening socket stays removed until a sweep sees this time pass. With
                // sweeps every 200 ms, the pause can last up to one interval longer.
                m_aceitePausadoAte = Daqui(Limites::kPausaAceiteMs);
                m_servidor.admissao().registraRecusa(QHostAddress(), QStringLiteral("aceite pausado: %1").arg(conexao.erro));
            }
            return;
        }
        QString motivo;
        // A refused connection is closed before any Sessao exists, so no liberaSessao is owed for
        // it.
        if (!m_servidor.admissao().admiteSessao(conexao.origem, &motivo)) {
            Soquetes::Fecha(conexao.descritor);
            m_servidor.admissao().registraRecusa(conexao.origem, motivo);
            continue;
        }
        const ConfiguracaoServidor &configuracao = m_servidor.configuracao();
        auto *sessao = new Sessao(m_servidor.novaTarefa(), conexao.descritor, conexao.origem, conexao.porta,
                                  configuracao.maiorQuadro);
        // Only the logon deadline is armed now; aplica clears it once the phase leaves Logon.
        sessao->prazoLogon = Daqui(configuracao.prazoLogonMs);
        // The session id keys m_sessoes and is also the poller tag, so laco maps each event back
        // through m_sessoes.value.
        m_sessoes.insert(sessao->id, sessao);
        // m_quantidade is atomic so sessoes() can be read from other threads. Each increment is
        // matched by the decrement in fecha or by the reset at loop end.
        ++m_quantidade;
        RegistraEvento(sessao->rotulo + QStringLiteral(" conectou"));
        // Watched once for all it may need; the bytes already there are reported at once.
        m_poller.adiciona(sessao->descritor, sessao->id,
                          Poller::Leitura | Poller::Escrita | Poller::Fechamento | Poller::Bordas);
    }
}

bool Trabalhador::tomaEntrada(const Sessao &sessao) const
{
    // Example: with a limit of 1000 and 1200 bytes queued, input stays in the socket until writes
    // drain the output. escreve calls trataEntrada again once saida is empty.
    return !sessao.tarefa && !sessao.encerrando && sessao.saidaPendente < m_servidor.configuracao().saidaPendente;
}

void Trabalhador::le(Sessao &sessao)
{
    const quint64 id = sessao.id;
    // Loops until the socket would block, so readiness reported once by an edge is fully drained.
    // If the session stops taking input first, legivel stays true for a later le.
    while (sessao.legivel && tomaEntrada(sessao)) {
        // Into the thread's own buffer: a session keeps only the bytes it received.
        const qsizetype lidos = Soquetes::Le(sessao.descritor, m_leitura.data(), qsizetype(m_leitura.size()));
        // Only kEspera clears legivel; the next readable event sets it again.
        if (lidos == Soquetes::kEspera) {
            sessao.legivel = false;
            return;
        }
        if (lidos == 0 || lidos == Soquetes::kFalha) {
            fecha(sessao, QStringLiteral("desconectou"));
            return;
        }
        sessao.entrada.append(m_leitura.data(), lidos);
        trataEntrada(sessao);
        // trataEntrada can close and delete the session, so the id is checked before the reference
        // is used again.
        if (!m_sessoes.contains(id))
            return;
    }
}

void Trabalhador::trataEntrada(Sessao &sessao)
{
    const ConfiguracaoServidor &configuracao = m_servidor.configuracao();
    // The same conditions as tomaEntrada, checked per message. A message that starts a request or
    // fills the output stops framing, and the remaining bytes wait in entrada.
    while (!sessao.tarefa && !sessao.encerrando && !sessao.entrada.isEmpty()
           && sessao.saidaPendente < configuracao.saidaPendente) {
        if (sessao.estado.fase == EstadoAtendimento::Fase::Logon) {
            // Checked before a full logon has arrived, so a connection whose first bytes already
            // fail is refused without waiting for kTamanhoLogon bytes.
            if (!Protocolo::PodeSerLogon(sessao.entrada)) {
                recusa(sessao, QStringLiteral("logon recusado: mensagem sem a identificação do protocolo"));
                return;
            }
            if (sessao.entrada.size() < Protocolo::kTamanhoLogon)
                break;
            const QByteArray logon = sessao.entrada.first(Protocolo::kTamanhoLogon);
            sessao.entrada.remove(0, Protocolo::kTamanhoLogon);
            // The logon runs on the server executors under a fresh task number. Until its entrega
            // arrives, tarefa is nonzero and no more input is taken.
            sessao.tarefa = m_servidor.novaTarefa();
            m_servidor.executoresServidor().enfileira(
                {sessao.tarefa, 0, [this, id = sessao.id, tarefa = sessao.tarefa, logon, &atendente = m_servidor.atendente()](ConexaoBanco &conexao) {
                     entrega(id, tarefa, atendente.logon(logon, conexao));
                 }});
            break;
        }
        // The frame deadline starts with the first bytes of a frame and is cleared when the frame
        // completes. A client that sends part of a frame and stalls is refused by verificaPrazos.
        if (!sessao.prazoQuadro)
            sessao.prazoQuadro = Daqui(configuracao.prazoQuadroMs);
        switch (sessao.quadros.procura(sessao.estado.chaveSessao, sessao.entrada)) {
        case Protocolo::LeitorQuadros::Estado::Incompleto:
            // The partial frame stays in entrada until more bytes arrive.
            return;
        case Protocolo::LeitorQuadros::Estado::Invalido:
            recusa(sessao, QStringLiteral("quadro inválido"));
            return;
        case Protocolo::LeitorQuadros::Estado::GrandeDemais:
            recusa(sessao, QStringLiteral("quadro acima de %1 bytes").arg(configuracao.maiorQuadro));
            return;
        case Protocolo::LeitorQuadros::Estado::Completo: {
            const QByteArray texto = sessao.quadros.texto();
            // The frame's bytes leave entrada only after texto() is taken, and reinicia readies
            // the reader for the next frame in the same buffer.
            sessao.entrada.remove(0, sessao.quadros.tamanho());
            sessao.quadros.reinicia();
            sessao.prazoQuadro = 0;
            trataMensagem(sessao, texto);
            break;
        }
        }
    }
}

void Trabalhador::trataMensagem(Sessao &sessao, const QByteArray &texto)
{
    // Imediata runs here on the worker thread without a database connection (nullptr); the other
    // vias go to executors through despacha.
    const Via via = m_servidor.atendente().via(sessao.estado, texto);
    if (via == Via::Imediata) {
        aplica(sessao, m_servidor.atendente().mensagem(sessao.estado, texto, nullptr));
        return;
    }
    // Only client statements count against the per-address limit; other vias go straight to
    // despacha.
    if (via == Via::Consulta && !m_servidor.admissao().reservaConsulta(sessao.origem)) {
        // Its address has as many statements running as it may: the session waits its turn.
        m_servidor.admissao().esperaConsulta(sessao.origem);
        sessao.consultaAguardando = texto;
        // A fresh task number makes tomaEntrada see a request in flight, so nothing more is read.
        // No result can match it, because despacha replaces it when the turn comes.
        sessao.tarefa = m_servidor.novaTarefa();
        m_esperandoConsulta.append(sessao.id);
        return;
    }
    despacha(sessao, via, texto);
}

void Trabalhador::despacha(Sessao &sessao, Via via, QByteArray texto)
{
    const ConfiguracaoServidor &configuracao = m_servidor.configuracao();
    // Each dispatch takes a new task number, so an older result still in flight no longer matches
    // in recebeEntregas.
    sessao.tarefa = m_servidor.novaTarefa();
    sessao.consultaEmCurso = via == Via::Consulta;
    Executores &executores = via == Via::Consulta ? m_servidor.executoresConsulta() : m_servidor.executoresServidor();
    // A client statement's turn is given back when the task ends or is dropped, whatever
    // became of the session meanwhile.
    std::shared_ptr<void> turno;
    // The shared_ptr holds no object, only a deleter. When the last copy in the queued task is
    // destroyed, whether the task ran or was cancelled, liberaConsulta gives the address its turn
    // back.
    if (via == Via::Consulta)
        turno.reset(static_cast<void *>(nullptr), [&admissao = m_servidor.admissao(), origem = sessao.origem](void *) {
            admissao.liberaConsulta(origem);
        });
    // Only client statements are queued with prazoInstrucaoMs; server steps get 0.
    executores.enfileira({sessao.tarefa, via == Via::Consulta ? configuracao.prazoInstrucaoMs : 0,
                          [this, id = sessao.id, tarefa = sessao.tarefa, estado = sessao.estado, texto = std::move(texto),
                           turno = std::move(turno), &atendente = m_servidor.atendente()](ConexaoBanco &conexao) {
                              entrega(id, tarefa, atendente.mensagem(estado, texto, &conexao));
                          }});
}

void Trabalhador::entrega(quint64 sessao, quint64 tarefa, Passo passo)
{
    {
        // Executor threads append under the lock and wake the poller outside it; the worker
        // collects the batch on the kAcordar event.
        const std::lock_guard trava(m_travaEntregas);
        m_entregas.push_back({sessao, tarefa, std::move(passo)});
    }
    m_poller.acorda();
}

void Trabalhador::recebeEntregas()
{
    std::vector<Entrega> entregas;
    {
        const std::lock_guard trava(m_travaEntregas);
        // The swap takes the whole batch in one short lock, so the handling below never blocks
        // producers.
        entregas.swap(m_entregas);
    }
    for (Entrega &entrega : entregas) {
        Sessao *sessao = m_sessoes.value(entrega.sessao);
        // Dropped when the session is gone, or when its task number has moved on because it closed
        // or a newer request was dispatched.
        if (!sessao || sessao->tarefa != entrega.tarefa)
            continue;
        // Cleared before aplica, so tomaEntrada allows input again once the step is applied.
        sessao->tarefa = 0;
        sessao->consultaEmCurso = false;
        aplica(*sessao, std::move(entrega.passo));
        if (m_sessoes.contains(entrega.sessao))
            le(*sessao); // what arrived while the request ran
    }
}

void Trabalhador::retomaConsultas()
{
    // Walks the waiting list in arrival order. A session whose address still has no turn is
    // skipped and does not block sessions from other addresses behind it.
    for (auto it = m_esperandoConsulta.begin(); it != m_esperandoConsulta.end();) {
        Sessao *sessao = m_sessoes.value(*it);
        // Sessions that closed leave the list here.
        if (!sessao || sessao->consultaAguardando.isEmpty()) {
            it = m_esperandoConsulta.erase(it);
            continue;
        }
        if (!m_servidor.admissao().reservaConsulta(sessao->origem)) {
            ++it;
            continue;
        }
        it = m_esperandoConsulta.erase(it);
        // The wait registered by esperaConsulta is withdrawn now that a turn is reserved;
        // despacha's deleter returns the turn later.
        m_servidor.admissao().desisteConsulta(sessao->origem);
        // std::exchange empties consultaAguardando, so fecha no longer treats the session as
        // waiting.
        despacha(*sessao, Via::Consulta, std::exchange(sessao->consultaAguardando, {}));
    }
}

void Trabalhador::aplica(Sessao &sessao, Passo passo)
{
    sessao.estado = std::move(passo.estado);
    if (!passo.evento.isEmpty())
        RegistraEvento(sessao.rotulo + u' ' + passo.evento);
    for (QByteArray &parte : passo.resposta) {
        // saidaPendente counts bytes queued and not yet written across all parts; escreve
        // subtracts what it sends.
        sessao.saidaPendente += parte.size();
        sessao.saida.append(std::move(parte));
    }
    // Closing is deferred: escreve closes the session only after the whole reply is written.
    if (passo.encerra)
        sessao.encerrando = true;
    // Once the phase leaves Logon, the logon deadline is off, and every applied step restarts the
    // idle deadline.
    if (sessao.estado.fase != EstadoAtendimento::Fase::Logon) {
        sessao.prazoLogon = 0;
        sessao.prazoOcioso = Daqui(m_servidor.configuracao().prazoOciosoMs);
    }
    const quint64 id = sessao.id;
    // Writing may close the session. trataEntrada then handles a message already buffered, which
    // is how a second request sent early gets started.
    escreve(sessao);
    if (m_sessoes.contains(id))
        trataEntrada(sessao);
}

void Trabalhador::escreve(Sessao &sessao)
{
    while (!sessao.saida.isEmpty()) {
        const QByteArray &primeiro = sessao.saida.front();
        // Resumes the front part at enviadosDoPrimeiro. Example: for a 10-byte part with 4 bytes
        // sent, bytes 4 to 9 are written.
        const qsizetype escritos = Soquetes::Escreve(sessao.descritor, primeiro.constData() + sessao.enviadosDoPrimeiro,
                                                     primeiro.size() - sessao.enviadosDoPrimeiro);
        if (escritos == Soquetes::kFalha) {
            fecha(sessao, QStringLiteral("desconectou"));
            return;
        }
        // The socket is full; the rest waits for the next writable event.
        if (escritos == Soquetes::kEspera)
            break;
        // The write deadline moves forward on every successful write, so it fires only when the
        // client reads nothing for the whole interval.
        sessao.prazoEscrita = Daqui(m_servidor.configuracao().prazoEscritaMs);
        sessao.saidaPendente -= escritos;
        sessao.enviadosDoPrimeiro += escritos;
        if (sessao.enviadosDoPrimeiro == primeiro.size()) {
            // Read before removeFirst, which destroys the part that primeiro refers to.
            const bool grande = primeiro.size() >= kRespostaGrande;
            sessao.saida.removeFirst();
            sessao.enviadosDoPrimeiro = 0;
            if (grande)
                DevolveMemoriaLivre();
        }
    }
    if (sessao.saida.isEmpty()) {
        sessao.prazoEscrita = 0;
        // A session marked encerrando closes without a log line once its reply is out.
        if (sessao.encerrando) {
            fecha(sessao, QString());
            return;
        }
        trataEntrada(sessao); // input held back while the output was above its limit
    }
}

void Trabalhador::recusa(Sessao &sessao, const QString &motivo) { fecha(sessao, motivo); }

void Trabalhador::fecha(Sessao &sessao, const QString &motivo)
{
    if (!motivo.isEmpty())
        RegistraEvento(sessao.rotulo + u' ' + motivo);
    // A waiting session withdraws its wait, and one with a statement running has its task
    // cancelled. The turn itself returns through despacha's deleter.
    if (!sessao.consultaAguardando.isEmpty())
        m_servidor.admissao().desisteConsulta(sessao.origem);
    else if (sessao.consultaEmCurso)
        m_servidor.executoresConsulta().cancela(sessao.tarefa);
    m_poller.remove(sessao.descritor);
    Soquetes::Fecha(sessao.descritor);
    m_servidor.admissao().liberaSessao(sessao.origem);
    m_sessoes.remove(sessao.id);
    --m_quantidade;
    // sessao refers to the deleted object from here on; callers check m_sessoes by id before using
    // it again.
    delete &sessao;
}

void Trabalhador::verificaPrazos()
{
    const qint64 agora = Agora();
    // An accept pause ends at the first sweep after its time.
    if (m_aceitePausadoAte && agora >= m_aceitePausadoAte) {
        m_aceitePausadoAte = 0;
        m_poller.adiciona(m_escuta, kEtiquetaEscuta, Poller::Leitura, true);
    }
    const auto vencido = [agora](qint64 prazo) { return prazo && agora >= prazo; };
    // A copy of the pointers, because recusa removes entries from m_sessoes during the loop.
    const QList<Sessao *> sessoes = m_sessoes.values();
    for (Sessao *sessao : sessoes) {
        // At most one deadline fires per session per sweep, in this order. The idle deadline
        // counts only when no request is running and no output is queued.
        if (vencido(sessao->prazoLogon))
            recusa(*sessao, QStringLiteral("tempo esgotado: logon"));
        else if (vencido(sessao->prazoQuadro))
            recusa(*sessao, QStringLiteral("tempo esgotado: quadro incompleto"));
        else if (vencido(sessao->prazoEscrita))
            recusa(*sessao, QStringLiteral("tempo esgotado: resposta não lida"));
        else if (vencido(sessao->prazoOcioso) && !sessao->tarefa && sessao->saida.isEmpty())
            recusa(*sessao, QStringLiteral("tempo esgotado: sessão ociosa"));
    }
}
