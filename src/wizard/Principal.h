#pragma once
// Chief header of the wizard's logic: the field model, the connection group, the validation, the
// module page and the installation.

#include "ConexaoAssistente.h"
#include "EnderecosServidor.h"
#include "InicioSessao.h"
#include "InstalacaoProduto.h"
#include "MascaraEdicao.h"
#include "ModeloAssistente.h"
#include "PaginaQuorvex.h"
#include "PastaInstalacao.h"
#include "ProdutosInstalacao.h"
#include "ServicosSistema.h"
#include "TelaAssistente.h"
#include "ValidacaoCodigo.h"
