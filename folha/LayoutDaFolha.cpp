#include "folha/LayoutDaFolha.h"

#include "folha/FonteDaLegenda.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kMmPorPt = 25.4 / 72;
constexpr int kZonaDeSilencio = 4;      // modules on every side
constexpr int kMenorLadoEmModulos = 21; // version 1, whose quiet zone is the widest
constexpr double kMargemMm = 10;        // a free sheet's page margin
constexpr double kFolgaMm = 2;          // around a free sheet's square, and under its caption
constexpr double kBordaDaEtiquetaMm = 1.5;
constexpr double kEtiquetaLarga = 1.3; // width over height from which the caption goes beside
constexpr double kParteDoCodigoNaLarga = 0.55; // at most, of a wide label's width
constexpr double kAfastamentoDaMarcaMm = 1;
constexpr double kComprimentoDaMarcaMm = 5;
constexpr double kMenorMarcaMm = 3; // of a mark cut short by the printer's margin

const TFonteDaLegenda& Fonte() {
    return TFonteDaLegenda::Embutida();
}

// From the first line's top to the last one's bottom, in ems.
double AlturaEm(int linhas) {
    return Fonte().Ascendente() + (linhas - 1) * Fonte().EntreLinhas() + Fonte().Descendente();
}

// The height two lines of caption take at its full size.
double DuasLinhasMm() {
    return AlturaEm(2) * kCorpoDaLegendaPt * kMmPorPt;
}

// The quiet zone's side with the code: wide enough for the smallest code.
double QuadradoDoCodigo(double codigo) {
    return codigo * (kMenorLadoEmModulos + 2 * kZonaDeSilencio) / kMenorLadoEmModulos;
}

// The largest code whose quiet zone fits the side and whose modules keep off
// the label's edge.
double CodigoNoQuadrado(double lado) {
    return std::min(lado * kMenorLadoEmModulos / (kMenorLadoEmModulos + 2 * kZonaDeSilencio),
                    lado - 2 * kBordaDaEtiquetaMm);
}

TRetanguloMm Centrado(const TRetanguloMm& fora, double lado) {
    return {fora.x + (fora.largura - lado) / 2, fora.y + (fora.altura - lado) / 2, lado, lado};
}

// The biggest size, up to the full one, in which lines of that width (in
// ems) fit the box.
double CorpoQueCabe(double larguraEm, int linhas, const TRetanguloMm& caixa) {
    const double corpo = std::min(caixa.largura / (larguraEm * kMmPorPt),
                                  caixa.altura / (AlturaEm(linhas) * kMmPorPt));
    // The band is made for two lines of the full size: what rounding takes
    // off them is no shrinking.
    return corpo > kCorpoDaLegendaPt - 1e-9 ? kCorpoDaLegendaPt : corpo;
}

std::string SemEspacosNasPontas(std::string_view texto) {
    while (texto.starts_with(' '))
        texto.remove_prefix(1);
    while (texto.ends_with(' '))
        texto.remove_suffix(1);
    return std::string(texto);
}

// The caption in two lines broken at the space that makes the longer line
// shortest; nothing when it has no space to break at.
std::optional<std::array<std::string, 2>> EmDuasLinhas(const std::string& texto) {
    std::optional<std::array<std::string, 2>> melhor;
    double menor = 0;
    for (std::size_t espaco = texto.find(' '); espaco != std::string::npos;
         espaco = texto.find(' ', espaco + 1)) {
        std::array<std::string, 2> linhas{SemEspacosNasPontas(texto.substr(0, espaco)),
                                          SemEspacosNasPontas(texto.substr(espaco + 1))};
        if (linhas[0].empty() || linhas[1].empty())
            continue;
        const double maior = std::max(Fonte().LarguraEm(linhas[0]), Fonte().LarguraEm(linhas[1]));
        if (!melhor || maior < menor) {
            melhor = linhas;
            menor = maior;
        }
    }
    return melhor;
}

// One decimal after a comma.
std::string Milimetros(double mm) {
    std::string texto = vcl::Format("%.1f", mm);
    std::replace(texto.begin(), texto.end(), '.', ',');
    return texto;
}

// The segment cut to the part that lies within the rectangle; nothing when
// nothing of it does. Marks are vertical or horizontal.
std::optional<TSegmentoMm> Dentro(TSegmentoMm s, const TRetanguloMm& area) {
    s.x1 = std::clamp(s.x1, area.x, area.x + area.largura);
    s.x2 = std::clamp(s.x2, area.x, area.x + area.largura);
    s.y1 = std::clamp(s.y1, area.y, area.y + area.altura);
    s.y2 = std::clamp(s.y2, area.y, area.y + area.altura);
    if (s.x1 == s.x2 && s.y1 == s.y2)
        return std::nullopt;
    return s;
}

double Comprimento(const TSegmentoMm& s) {
    return std::hypot(s.x2 - s.x1, s.y2 - s.y1);
}

// The printable area: the page less the printer's margin.
TRetanguloMm AreaImpressa(double largura, double altura) {
    return {kAreaSemImpressaoMm, kAreaSemImpressaoMm, largura - 2 * kAreaSemImpressaoMm,
            altura - 2 * kAreaSemImpressaoMm};
}

// The side of the page the rectangle comes nearest, and how near: negative
// when it lies past that edge.
std::pair<double, const char*> BordaMaisPerto(const TRetanguloMm& r, double largura,
                                              double altura) {
    const std::array<std::pair<double, const char*>, 4> lados{{
        {r.x, "esquerda"},
        {largura - (r.x + r.largura), "direita"},
        {r.y, "de cima"},
        {altura - (r.y + r.altura), "de baixo"},
    }};
    return *std::min_element(lados.begin(), lados.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
}

const TModeloDaFolha& ModeloDasOpcoes(const TOpcoesDaFolha& opcoes) {
    const TModeloDaFolha* modelo = ProcurarModelo(opcoes.modelo);
    if (modelo == nullptr)
        throw EOpcaoInvalida("Opção inválida: \"--modelo=" + opcoes.modelo +
                             "\". --modelos mostra os modelos (ex.: --modelo=pimaco-6180).");
    return *modelo;
}

} // namespace

TLayoutDaFolha::TLayoutDaFolha(const TOpcoesDaFolha& opcoes)
    : opcoes_(opcoes), modelo_(ModeloDasOpcoes(opcoes)),
      larguraDaPagina_(::LarguraDaPaginaMm(modelo_.pagina)),
      alturaDaPagina_(::AlturaDaPaginaMm(modelo_.pagina)) {
    if (modelo_.Livre()) {
        codigo_ = opcoes.simboloMm;
        quadrado_ = QuadradoDoCodigo(codigo_);
        larguraDoCartao_ = quadrado_ + 2 * kFolgaMm;
        alturaDoCartao_ = kFolgaMm + quadrado_ + DuasLinhasMm() + kFolgaMm;
        const double larguraUtil = larguraDaPagina_ - 2 * kMargemMm;
        const double alturaUtil = alturaDaPagina_ - 2 * kMargemMm;
        colunas_ = std::max(1, static_cast<int>(std::floor(larguraUtil / larguraDoCartao_)));
        linhas_ = std::max(1, static_cast<int>(std::floor(alturaUtil / alturaDoCartao_)));
        esquerda_ = kMargemMm + (larguraUtil - colunas_ * larguraDoCartao_) / 2;
        topo_ = kMargemMm + (alturaUtil - linhas_ * alturaDoCartao_) / 2;
    } else {
        const double largura = modelo_.larguraMm;
        const double altura = modelo_.alturaMm;
        quadrado_ = largura >= kEtiquetaLarga * altura
                        ? std::min(altura, kParteDoCodigoNaLarga * largura)
                        : std::min(largura, altura - DuasLinhasMm() - kBordaDaEtiquetaMm);
        codigo_ = CodigoNoQuadrado(quadrado_);
        colunas_ = modelo_.colunas;
        linhas_ = modelo_.linhas;
        esquerda_ = modelo_.margemEsquerdaMm;
        topo_ = modelo_.margemTopoMm;
    }
    esquerda_ += opcoes.deslocamentoXMm;
    topo_ += opcoes.deslocamentoYMm;
}

int TLayoutDaFolha::Paginas(int cartoes) const {
    if (cartoes <= 0)
        return 0;
    return (opcoes_.inicio - 1 + cartoes + CartoesPorPagina() - 1) / CartoesPorPagina();
}

TLugarDoCartao TLayoutDaFolha::LugarNaPagina(int posicao) const {
    const int coluna = posicao % colunas_;
    const int linha = posicao / colunas_;
    TLugarDoCartao lugar;
    TRetanguloMm& c = lugar.cartao;
    if (modelo_.Livre()) {
        c = {esquerda_ + coluna * larguraDoCartao_, topo_ + linha * alturaDoCartao_,
             larguraDoCartao_, alturaDoCartao_};
        lugar.quadrado = {c.x + kFolgaMm, c.y + kFolgaMm, quadrado_, quadrado_};
        const double topoDaLegenda = lugar.quadrado.y + quadrado_;
        lugar.caixaDaLegenda = {c.x + kFolgaMm, topoDaLegenda, c.largura - 2 * kFolgaMm,
                                c.y + c.altura - kFolgaMm - topoDaLegenda};
    } else {
        c = {esquerda_ + coluna * modelo_.passoXMm, topo_ + linha * modelo_.passoYMm,
             modelo_.larguraMm, modelo_.alturaMm};
        const double b = kBordaDaEtiquetaMm;
        if (c.largura >= kEtiquetaLarga * c.altura) {
            lugar.quadrado = {c.x, c.y + (c.altura - quadrado_) / 2, quadrado_, quadrado_};
            lugar.caixaDaLegenda = {c.x + quadrado_, c.y + b, c.largura - quadrado_ - b,
                                    c.altura - 2 * b};
        } else {
            lugar.quadrado = {c.x + (c.largura - quadrado_) / 2, c.y, quadrado_, quadrado_};
            lugar.caixaDaLegenda = {c.x + b, c.y + quadrado_, c.largura - 2 * b,
                                    c.altura - quadrado_ - b};
        }
    }
    lugar.codigo = Centrado(lugar.quadrado, codigo_);
    return lugar;
}

TLugarDoCartao TLayoutDaFolha::Lugar(int indice) const {
    const int posicao = opcoes_.inicio - 1 + indice;
    TLugarDoCartao lugar = LugarNaPagina(posicao % CartoesPorPagina());
    lugar.pagina = posicao / CartoesPorPagina();
    lugar.posicao = posicao % CartoesPorPagina() + 1;
    return lugar;
}

std::optional<TLegendaDoCartao> TLayoutDaFolha::Legenda(int indice,
                                                        const std::string& texto) const {
    const TRetanguloMm caixa = Lugar(indice).caixaDaLegenda;
    TLegendaDoCartao legenda;
    std::vector<std::string> linhas{texto};
    legenda.corpoPt = CorpoQueCabe(Fonte().LarguraEm(texto), 1, caixa);
    if (legenda.corpoPt < kCorpoDaLegendaPt) {
        if (const auto duas = EmDuasLinhas(texto)) {
            const double corpo = CorpoQueCabe(
                std::max(Fonte().LarguraEm((*duas)[0]), Fonte().LarguraEm((*duas)[1])), 2, caixa);
            if (corpo > legenda.corpoPt) {
                legenda.corpoPt = corpo;
                linhas.assign(duas->begin(), duas->end());
            }
        }
    }
    if (legenda.corpoPt < kMenorCorpoDaLegendaPt)
        return std::nullopt;

    const double corpoMm = legenda.corpoPt * kMmPorPt;
    const int quantas = static_cast<int>(linhas.size());
    double base =
        caixa.y + (caixa.altura - AlturaEm(quantas) * corpoMm) / 2 + Fonte().Ascendente() * corpoMm;
    // Beside a code it starts at the code's side; below it, it is centred.
    const TRetanguloMm quadrado = Lugar(indice).quadrado;
    const bool aoLado = caixa.x >= quadrado.x + quadrado.largura - 1e-9;
    for (std::string& linha : linhas) {
        const double largura = Fonte().LarguraEm(linha) * corpoMm;
        const double x = aoLado ? caixa.x : caixa.x + (caixa.largura - largura) / 2;
        legenda.linhas.push_back({std::move(linha), x, base});
        base += Fonte().EntreLinhas() * corpoMm;
    }
    return legenda;
}

std::vector<TSegmentoMm> TLayoutDaFolha::Marcas(int primeira, int ultima) const {
    // The marks sit outside the whole grid, so that a page only partly
    // filled has none where its unused cards would be.
    const int linhaDaPrimeira = primeira / colunas_;
    const int linhaDaUltima = ultima / colunas_;
    const bool umaLinha = linhaDaPrimeira == linhaDaUltima;
    const int colunaDaPrimeira = umaLinha ? primeira % colunas_ : 0;
    const int colunaDaUltima = umaLinha ? ultima % colunas_ : colunas_ - 1;
    const double direita = esquerda_ + colunas_ * larguraDoCartao_;
    const double base = topo_ + linhas_ * alturaDoCartao_;
    const double perto = kAfastamentoDaMarcaMm;
    const double longe = kAfastamentoDaMarcaMm + kComprimentoDaMarcaMm;

    std::vector<TSegmentoMm> marcas;
    for (int coluna = colunaDaPrimeira; coluna <= colunaDaUltima + 1; ++coluna) {
        const double x = esquerda_ + coluna * larguraDoCartao_;
        marcas.push_back({x, topo_ - longe, x, topo_ - perto});
        marcas.push_back({x, base + perto, x, base + longe});
    }
    for (int linha = linhaDaPrimeira; linha <= linhaDaUltima + 1; ++linha) {
        const double y = topo_ + linha * alturaDoCartao_;
        marcas.push_back({esquerda_ - longe, y, esquerda_ - perto, y});
        marcas.push_back({direita + perto, y, direita + longe, y});
    }
    return marcas;
}

std::vector<TSegmentoMm> TLayoutDaFolha::MarcasDeCorte(int pagina, int cartoes) const {
    if (!modelo_.Livre() || !opcoes_.marcasDeCorte)
        return {};
    const int vazias = opcoes_.inicio - 1; // places left unused on the first page
    const int primeira = pagina == 0 ? vazias : 0;
    const int ultima =
        std::min(CartoesPorPagina() - 1, vazias + cartoes - 1 - pagina * CartoesPorPagina());
    if (ultima < primeira)
        return {};
    std::vector<TSegmentoMm> marcas;
    for (const TSegmentoMm& marca : Marcas(primeira, ultima))
        if (const auto dentro = Dentro(marca, AreaImpressa(larguraDaPagina_, alturaDaPagina_)))
            marcas.push_back(*dentro);
    return marcas;
}

std::optional<std::string> TLayoutDaFolha::Recusa() const {
    if (opcoes_.inicio > CartoesPorPagina())
        return "Opção inválida: \"--inicio=" + std::to_string(opcoes_.inicio) +
               "\". --inicio aceita de 1 a " + std::to_string(CartoesPorPagina()) +
               " neste modelo (ex.: --inicio=7).";

    const std::string inicio = "A folha não cabe na área que as impressoras imprimem: ";
    const std::string ajuste = " Ajuste o tamanho do código, os deslocamentos ou o modelo.";
    for (int posicao = 0; posicao < CartoesPorPagina(); ++posicao) {
        const TLugarDoCartao lugar = LugarNaPagina(posicao);
        if (modelo_.Livre()) {
            const auto [distancia, borda] =
                BordaMaisPerto(lugar.cartao, larguraDaPagina_, alturaDaPagina_);
            if (distancia < -1e-9)
                return inicio + "o cartão sairia pela borda " + borda + " do papel." + ajuste;
        }
        for (const auto& [tinta, oQue] :
             {std::pair{lugar.codigo, "o código"}, std::pair{lugar.caixaDaLegenda, "a legenda"}}) {
            const auto [distancia, borda] =
                BordaMaisPerto(tinta, larguraDaPagina_, alturaDaPagina_);
            if (distancia < 0)
                return inicio + oQue + " sairia pela borda " + borda + " do papel." + ajuste;
            if (distancia < kAreaSemImpressaoMm - 1e-9)
                return inicio + oQue + " ficaria a " + Milimetros(distancia) + " mm da borda " +
                       borda + " do papel, e nada é impresso a menos de 4 mm da borda." + ajuste;
        }
        const auto [distancia, borda] =
            BordaMaisPerto(lugar.quadrado, larguraDaPagina_, alturaDaPagina_);
        if (distancia < -1e-9)
            return std::string("A folha não cabe no papel: a zona de silêncio do código sairia "
                               "pela borda ") +
                   borda + "." + ajuste;
    }
    if (modelo_.Livre() && opcoes_.marcasDeCorte) {
        for (const TSegmentoMm& marca : Marcas(0, CartoesPorPagina() - 1)) {
            const auto dentro = Dentro(marca, AreaImpressa(larguraDaPagina_, alturaDaPagina_));
            if (!dentro || Comprimento(*dentro) < kMenorMarcaMm - 1e-9)
                return inicio + "as marcas de corte ficariam a menos de 4 mm da borda do papel." +
                       ajuste + " Ou tire as marcas.";
        }
    }
    return std::nullopt;
}
