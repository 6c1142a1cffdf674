"""The outside pages the app opens in the browser, as small static pages of
the demo server: the partner's site, the app's listing, the maker's site with
its support, privacy and terms pages in the three languages."""

import html

import common

STYLE = ("body{margin:0;font-family:Quicksand,sans-serif;background:#D6F0FF;color:#2B2D42}"
         "main{max-width:640px;margin:48px auto;padding:32px;background:#FFF8E7;border-radius:24px;"
         "box-shadow:0 6px 18px rgba(43,45,66,.18)}h1{color:#C2452D;margin-top:0}")

# path under the content tree -> (language, title, text)
PAGES = {
    "pages/partner.html": ("en", "Our partner", "Friends who make gentle games and books for small children."),
    "pages/listing.html": ("en", "Pomtik", "Songs, adventures, storybooks and games with Pomtik the little ant."),
    "pages/apps/index.html": ("en", "More apps", "More apps from the makers of Pomtik are on the way."),
    "site/index.html": ("en", "The makers of Pomtik", "We make friendly apps for children from 2 to 7."),
    "site/suporte/index.html": ("pt", "Ajuda e suporte", "Escreva para nós: respondemos a todas as mensagens."),
    "site/privacidade/index.html": ("pt", "Política de privacidade",
                                    "O Pomtik não coleta dados pessoais das crianças."),
    "site/privacidad/index.html": ("es", "Política de privacidad",
                                   "Pomtik no recoge datos personales de los niños."),
    "site/privacy/index.html": ("en", "Privacy policy", "Pomtik collects no personal data from children."),
    "site/pomtik/pt-br/tdu/index.html": ("pt", "Termos de uso", "O Pomtik é feito para brincar e aprender."),
    "site/pomtik/es/tdu/index.html": ("es", "Términos de uso", "Pomtik está hecho para jugar y aprender."),
    "site/pomtik/en/tdu/index.html": ("en", "Terms of use", "Pomtik is made for playing and learning."),
}


def page_html(language, title, text):
    return (f'<!DOCTYPE html>\n<html lang="{language}">\n<head><meta charset="utf-8">'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">'
            f"<title>{html.escape(title)}</title><style>{STYLE}</style></head>\n"
            f"<body><main><h1>{html.escape(title)}</h1><p>{html.escape(text)}</p></main></body>\n</html>\n")


def write_pages(layout):
    """Writes the pages that differ from what is there; returns every page's path."""
    written = []
    for relative, (language, title, text) in PAGES.items():
        path = layout.content / relative
        data = page_html(language, title, text)
        if not path.is_file() or path.read_text(encoding="utf-8") != data:
            path.parent.mkdir(parents=True, exist_ok=True)
            tmp = path.with_suffix(".tmp")
            tmp.write_text(data, encoding="utf-8")
            common.install(tmp, path)
        written.append(path)
    return written
