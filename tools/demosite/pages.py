"""HTML of the demo listing site, as text; the server encodes it to EUC-JP.

The region page carries the ad banner end comment and one javascript link per
region; the programme grid page carries the station selector "quick_sel" with
one option per station, each option followed by a comment.  These are the
markers a client cuts the pages by; everything else is decoration.
"""

import html

import listings

AD_END = "<!-- ad banner ends -->"
GRID_PATH = "/program/gridNormal.php"


def _head(title):
    return (
        '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">\n'
        "<HTML>\n<HEAD>\n"
        '<META http-equiv="Content-Type" content="text/html; charset=EUC-JP">\n'
        f"<TITLE>{title} - デモ番組表</TITLE>\n"
        '<SCRIPT language="JavaScript">\n'
        "function sendUrl(kind, code) { location.href = '/areachange/areaset.php3?kind=' + kind + '&code=' + code; }\n"
        "function jump(sel) { location.href = sel.options[sel.selectedIndex].value; }\n"
        "</SCRIPT>\n</HEAD>\n"
        '<BODY bgcolor="#FFFFFF">\n'
        '<TABLE width="100%"><TR><TD><B>デモ番組表</B> ﾃﾞﾓ ﾊﾞﾝｸﾞﾐﾋｮｳ</TD>'
        '<TD align="right"><A href="/">トップ</A> | <A href="/help.html">ヘルプ</A></TD></TR></TABLE>\n'
    )


def _banner():
    return (
        "<!-- ad banner begins -->\n"
        '<DIV class="ad"><A href="/ad/click.php?id=42"><IMG src="/ad/banner42.gif" '
        'alt="広告" width="468" height="60"></A></DIV>\n'
        f"{AD_END}\n"
    )


def _foot():
    return (
        "<HR>\n"
        '<P align="center"><FONT size="-1">このページの番組情報はデモ用に作られたものです。'
        " Demo data only.</FONT></P>\n"
        "</BODY>\n</HTML>\n"
    )


def region_page(markers=True):
    out = [_head("地域選択")]
    # A link to the last region chosen sits above the banner; clients start
    # looking for region links below the banner, so this one is not listed.
    if markers:
        out.append('<P>前回の地域: <A href="javascript:sendUrl(0,\'080\')">東京</A></P>\n')
        out.append(_banner())
    out.append("<H2>地域を選んでください</H2>\n")
    out.append('<TABLE border="1" cellpadding="4">\n')
    for block, members in listings.REGION_BLOCKS:
        out.append(f'<TR><TH bgcolor="#CCCCFF">{block}</TH><TD>\n')
        for code, name, _stations in members:
            if markers:
                out.append(f'  <A href="javascript:sendUrl(0,\'{code}\')">{name}</A>\n')
            else:
                out.append(f'  <SPAN class="area" title="{code}">{name}</SPAN>\n')
        out.append("</TD></TR>\n")
    out.append("</TABLE>\n")
    out.append(_foot())
    return "".join(out)


def _option_value(tikicd, page, channel):
    return f"{GRID_PATH}?frame=off&tikicd={tikicd}&way=v&page={page}&genre=all&hour_select=6#{channel}"


def _programmes(stations, page):
    """A small made-up grid for the stations of one page."""
    shown = stations[(page - 1) * listings.STATIONS_PER_PAGE:page * listings.STATIONS_PER_PAGE]
    titles = ["ニュース", "天気予報", "ドラマ「春の雪」", "ｱﾆﾒ劇場", "映画 The Long Road",
              "スポーツ中継", "料理番組", "旅の時間"]
    rows = ['<TABLE class="grid" border="1">\n<TR><TH>時刻</TH>']
    for channel, name in shown:
        rows.append(f"<TH>{html.escape(name)}<BR>{channel}ch</TH>")
    rows.append("</TR>\n")
    for hour in range(6, 12):
        rows.append(f"<TR><TD>{hour}:00</TD>")
        for i, _ in enumerate(shown):
            rows.append(f"<TD>{titles[(hour + i) % len(titles)]}</TD>")
        rows.append("</TR>\n")
    rows.append("</TABLE>\n")
    return "".join(rows)


def grid_page(tikicd, page=1, markers=True, changed=False):
    stations = listings.stations_for(tikicd, changed) or []
    out = [_head("番組表")]
    out.append(_banner())
    out.append(f'<FORM name="quick" action="{GRID_PATH}" method="get">\n')
    # The station selector: one option per station of the list, with the grid
    # page it stands on and its channel as the anchor.
    if markers:
        out.append('<SELECT name="quick_sel" onChange="jump(this)">\n')
    else:
        out.append('<SELECT name="station" onChange="jump(this)">\n')
    for index, (channel, name) in enumerate(stations):
        value = _option_value(tikicd, listings.page_of(index), channel)
        out.append(f'<OPTION value="{value}" >{name}</OPTION><!-- {channel}ch -->\n')
    out.append("</SELECT>\n")
    out.append('<SELECT name="hour_select">\n')
    for hour in (0, 6, 12, 18):
        selected = " selected" if hour == 6 else ""
        out.append(f'<OPTION value="{hour}"{selected}>{hour}時から</OPTION>\n')
    out.append("</SELECT>\n</FORM>\n")
    if not stations:
        out.append("<P>この地域の番組表はありません。</P>\n")
    else:
        out.append(_programmes(stations, page))
    out.append(_foot())
    return "".join(out)


def error_page(status, reason):
    return (
        f"<HTML><HEAD><TITLE>{status} {reason}</TITLE></HEAD>\n"
        f"<BODY><H1>{status} {reason}</H1><P>ページを表示できません。</P></BODY></HTML>\n"
    )
