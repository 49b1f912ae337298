#pragma once
// The central server: accepts terminal connections, one Sessao per connection, and runs the
// sessions' steps (database work and enciphering) on a pool of worker threads.

#include "Atendente.h"
#include "Banco.h"
#include "Comandos.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QThreadPool>

struct ConfiguracaoServidor
{
    ConfiguracaoComandos comandos;
    ConfiguracaoAtendimento atendimento;
    int trabalhadores = 4; // worker threads, each with its own database connections
};

class Servidor : public QObject
{
    Q_OBJECT
public:
    Servidor(const Banco &banco, ConfiguracaoServidor configuracao, QObject *parent = nullptr);
    ~Servidor() override;

    bool escuta(const QHostAddress &endereco, quint16 porta);
    QString erro() const;
    QHostAddress endereco() const;
    quint16 porta() const;
    int sessoesAbertas() const { return m_sessoes; }

    // Closes every session and stops accepting; the pending steps are left to finish.
    void para();

private:
    void aceita();

    Comandos m_comandos;
    Atendente m_atendente;
    QThreadPool m_trabalhadores;
    QTcpServer m_tcp;
    int m_sessoes = 0;
};
