#pragma once
// A Firebird server for one test program: scripts/firebird in a temporary folder, on a free
// loopback port; stopped when the object goes. Databases on it are named by file name.

#include "Banco.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

class FirebirdDeTeste
{
public:
    FirebirdDeTeste();
    ~FirebirdDeTeste();

    bool pronto() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }

    // "127.0.0.1/porta:/pasta/arquivo", the form servidor-central takes.
    QString banco(const QString &arquivo) const;
    ConfiguracaoBanco configuracao(const QString &arquivo) const;
    // The environment a servidor-central process needs for it (the two passwords).
    QProcessEnvironment ambiente() const;

    bool inicia();
    bool para();

private:
    bool roda(const QString &acao);

    QTemporaryDir m_pasta;
    quint16 m_porta = 0;
    QString m_senha;
    QString m_senhaConsulta;
    QString m_erro;
};
