#!/usr/bin/env python3
# Lays out the panel maker's own panel files (pnl/maker/*.PNL): every row
# measured in cells, codes included, so that no panel runs past its width.
# Run it after changing a panel here; the files it writes are committed.
import os
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'pnl', 'maker')
# Attribute codes of the ordinary maker panels.
BG, HEAD, HELP, PLAIN = '!', '^', '}', '|'
def code_line(pairs):
    line = [' '] * 64
    for pos, ch in pairs:
        line[pos] = ch
    return ''.join(line).rstrip()
ATTR = code_line([(0, PLAIN), (25, BG), (41, HEAD), (19, HELP)])
FIELD = code_line([(16, '`')])

def field(name, length):
    assert len(name) <= length
    return '`' + name + ' ' * (length - len(name)) + BG

def panel(name, geometry, keys, sels, program, options, comment, rows, attr=ATTR, fld=FIELD, width=None):
    col, row, w, h, sh = geometry
    # Every panel but the editing screen's clears the screen before what
    # follows it, so that each panel stands alone; the editing screen's
    # two keep what the other one drew.
    if name not in ('MKEDIT', 'MKBODY') and 'EXEC=' not in options:
        options = 'EXEC=CLEAR' + (',' + options if options else '')
    body = []
    for r in rows:
        body.append(r)
    assert len(body) == h, (name, len(body), h)
    text = '%d,%d,%d,%d,%d\n' % geometry
    text += attr + '\n' + fld + '\n' + keys + '\n' + sels + '\n' + program + '\n' + options + '\n'
    text += comment + '\n#START\n'
    for r in body:
        text += r + '\n'
    text += '#END\n'
    data = text.encode('latin-1')
    with open(os.path.join(out, name + '.PNL'), 'wb') as f:
        f.write(data)

def helpline(text, w, bg=None, hl=None):
    bg = bg or BG
    hl = hl or HELP
    return hl + text + ' ' * (w - 2 - len(text)) + bg

def cells(r):
    # Every character, codes included, takes one cell.
    return len(r.encode('latin-1'))

def check(rows, w):
    for r in rows:
        assert cells(r) <= w, (cells(r), w, r)

KEYS_BACK = ',,MKMENU,,,,,,,,,'
def box(rows, w):
    """Pad rows to width w in the panel background."""
    check(rows, w)
    return rows

# --- the menu --------------------------------------------------------------
menu = [
    BG + ' ' + HEAD + 'ZEL panel maker' + BG,
    '',
    '   1   Size and place of the panel',
    '   2   Attribute codes and field codes',
    '   3   Function keys and selections',
    '   4   Program and options',
    '   5   Edit the panel body',
    '   6   Test the panel',
    '   7   Open a panel file',
    '   8   Save the panel to a file',
    '   9   Quit',
    '',
    '   Number: ' + field('N', 1) + '  then Enter',
    '',
    '   A new panel: 1 gives it a size, 2 code characters for',
    '   colours and input fields, 3 a key that leaves it (F3 EXIT),',
    '   5 its text; 6 tries it, 8 saves it.',
    '',
    helpline(' Enter: go   F3: quit   F4: screen behind   F5: shell', 62),
]
panel('MKMENU', (10, 2, 62, len(menu), 0), ',,MKQUIT,,,,,,,,,',
      'MKSIZE,MKATTR,MKKEYS,MKPROG,MKEDIT,MKTEST,MKOPEN,MKSAVE,MKQUIT', '', 'DATA=SAVE',
      'The panel maker\'s menu: a number in N and Enter.', box(menu, 62))

# --- size ------------------------------------------------------------------
size = [
    BG + ' ' + HEAD + 'Size and place of the panel' + BG,
    '',
    '   Column  ' + field('CC', 3) + '  0 to 79, the left edge on the screen',
    '   Row     ' + field('LL', 3) + '  0 to 24, the top edge',
    '   Width   ' + field('WW', 3) + '  1 to 80; column + width at most 80',
    '   Height  ' + field('HH', 3) + '  1 to 25; row + height at most 25',
    '   Shadow  ' + field('B', 3) + '  0 lower right, 1 upper right,',
    '                 2 upper left, 3 lower left, 4 none',
    '',
    helpline(' Enter: set the size   F3: menu, nothing set', 68),
]
panel('MKSIZE', (6, 4, 68, len(size), 0), KEYS_BACK, 'MKMENU,MKSIZERR', 'SS.FNC', 'NEXT=ENV_N',
      'Maker: the size and place of the edited panel.', box(size, 68))

def message(name, title, lines, program, keys, options, sels='', comment='Maker: a message.'):
    rows = [BG + ' ' + HEAD + title + BG, ''] + ['   ' + l for l in lines] + ['']
    w = max(cells(r) for r in rows) + 4
    help_text = {'MKMENU': ' Enter: back to the menu',
                 'MKSIZE': ' Enter: to the size panel'}.get(program)
    rows.append(HELP + help_text + ' ' * (w - 2 - len(help_text)) + BG)
    panel(name, (40 - w // 2, 8, w, len(rows), 0), keys, sels, program, options, comment, box(rows, w))

message('MKSIZERR', 'The size is not valid',
        ['Every value is a number of at most two digits. The panel',
         'must fit the 80 x 25 screen: width and height at least 1,',
         'column + width at most 80, row + height at most 25.'],
        'MKSIZE', '', 'GOON=ENTER')
message('MKNOSIZE', 'The panel has no size yet',
        ['Give it a width and a height first (menu item 1);',
         'then its body can be typed.'],
        'MKSIZE', '', 'GOON=ENTER')
message('MKERROR', 'That did not work',
        ['The file could not be read or written (a name that does',
         'not exist, a folder that cannot be written, a file that',
         'cannot be changed), or its control text is too long.'],
        'MKMENU', '', 'GOON=ENTER')

# --- codes -----------------------------------------------------------------
# These two panels show every attribute of the table, so their own
# attribute codes are the 64 bytes 0xA0 to 0xDF (no text uses them).
CODE = lambda p: chr(0xA0 + p)
CBG, CHEAD, CHELP = CODE(25), CODE(41), CODE(19)
CATTR = ''.join(CODE(p) for p in range(64))
def codes_panel(name, prefix, title, what, nxt):
    fieldc = lambda n: '`' + n + ' ' * (49 - len(n)) + CBG
    rows = [CBG + ' ' + CHEAD + title + CBG, '',
            '  ' + what,
            '  Each slot of three characters takes one code character',
            '  (not a blank); the colour above the slot is what it gives.',
            '']
    for k in range(4):
        samples = ''.join(CODE(p) + '%02d' % p for p in range(16 * k, 16 * k + 16))
        rows.append(' ' * 7 + samples + CBG)
        rows.append('  %s ' % (prefix + str(k + 1)) + ' ' + fieldc(prefix + str(k + 1)))
        rows.append('')
    rows.append(helpline(' Enter: set the codes   F3: menu, nothing set', 72, CBG, CHELP))
    w = 72
    check(rows, w)
    panel(name, (3, 1, w, len(rows), 0), KEYS_BACK, nxt, 'SC.FNC', 'NEXT=ENV_N',
          'Maker: the %s of the edited panel.' % title.lower(), rows, attr=CATTR, fld=FIELD)
codes_panel('MKATTR', 'OC', 'Attribute codes',
            'A code character in the body switches the text after it to a colour.',
            'MKFIELD,MKERROR')
codes_panel('MKFIELD', 'IC', 'Field codes',
            'A code character in the body starts an input field: its name follows.',
            'MKMENU,MKERROR')

# --- keys ------------------------------------------------------------------
keys = [BG + ' ' + HEAD + 'Function keys and selections' + BG, '',
        '  Each: EXIT, LOOK, CMD, FILE, IGNO or the name of a panel file', '']
for k in range(1, 7):
    keys.append((' F%-2d ' % k) + field('_P%d' % k, 33) + (' F%-2d' % (k + 6)) + field('_P%d' % (k + 6), 33))
keys += ['', '  Selections, for a field named N: EXIT, CMD or a panel name', '']
for k in range(1, 5):
    keys.append((' %-3d ' % k) + field('_N%d' % k, 33) + (' %-3d' % (k + 5)) + field('_N%d' % (k + 5), 33))
keys.append(' 5   ' + field('_N5', 33))
keys += ['', helpline(' Enter: set the keys   F3: menu, nothing set', 80)]
# The fields run in the order F1, F7, F2, F8, ...: fine for ST, which takes
# them by name.
panel('MKKEYS', (0, 1, 80, len(keys), 4), KEYS_BACK, 'MKMENU,MKERROR', 'ST.FNC', 'NEXT=ENV_N',
      'Maker: the function keys and selections of the edited panel.', box(keys, 80))

# --- program and options ---------------------------------------------------
prog = [BG + ' ' + HEAD + 'Program and options' + BG, '',
        '  Program    ' + field('_EF', 33) + ' .EXE .COM .BAT .CMD',
        '                                                    or a panel name',
        '  Arguments  ' + field('EP', 53),
        '             %NAME% is the value of field NAME; <in >out 2>err',
        '',
        '  GOON  ' + field('GOON', 7) + '  ENTER, ANDPF, NOWAIT, WAIT (panels without fields)',
        '  EXEC  ' + field('EXEC', 7) + '  CLEAR, BACK, LEAVE (the screen before the run)',
        '  TERM  ' + field('TERM', 7) + '  WAIT, NOWAIT, REPLY (after the run)',
        '  NEXT  ' + field('NEXT', 9) + 'AGAIN, EXIT, ENV_N or a panel name',
        '  DATA  ' + field('DATA', 7) + '  SAVE, NOSAVE (the values typed are kept)',
        '',
        helpline(' Enter: set them   F3: menu, nothing set', 76)]
panel('MKPROG', (2, 3, 76, len(prog), 0), KEYS_BACK, 'MKMENU,MKERROR', 'ST.FNC', 'NEXT=ENV_N',
      'Maker: the program line and options of the edited panel.', box(prog, 76))

# --- body ------------------------------------------------------------------
EBG = '!'
r0 = BG + ' ' + HEAD + 'Panel body' + BG + '   codes take effect as they will in the panel'
r1 = ' F7: back to the menu   Ins: insert   F1, F2, PgUp, PgDn: scroll'
frame = [r0 + ' ' * (80 - cells(r0)), r1 + ' ' * (79 - len(r1)) + PLAIN]
frame += [''] * 20
frame.append(' Attribute' + ' ' * 32 + ' Field')
frame.append('     codes' + ' ' * 32 + ' codes')
frame.append(' Size' + ' ' * 7 + 'columns x rows')
check(frame, 80)
panel('MKEDIT', (0, 0, 80, 25, 4), KEYS_BACK, 'MKBODY,MKERROR', 'PR.FNC', 'GOON=NOWAIT,NEXT=ENV_N',
      'Maker: the editing screen around the body editor.', frame)
panel('MKBODY', (0, 0, 0, 0, 4), KEYS_BACK, 'MKMENU,MKNOSIZE', 'ED.FNC', 'GOON=NOWAIT,NEXT=ENV_N',
      'Maker: the body editor (nothing of its own to show).', [])

# --- test, open, save, quit --------------------------------------------------
panel('MKTEST', (0, 0, 0, 0, 4), KEYS_BACK, 'MKMENU,MKERROR', 'TS.FNC', 'GOON=NOWAIT,EXEC=CLEAR,NEXT=ENV_N',
      'Maker: the test run of the edited panel.', [])

def file_panel(name, title, what, program, sels):
    rows = [BG + ' ' + HEAD + title + BG, '',
            '  File name  ' + field('_FILE', 56), '',
            '  ' + what,
            '  F6 on the name chooses a file from a list.', '',
            helpline(' Enter: ' + program + '   F3: menu   F6: choose a file', 72)]
    check(rows, 72)
    panel(name, (4, 6, 72, len(rows), 0), KEYS_BACK, sels, {'MKOPEN': 'OP.FNC', 'MKSAVE': 'SV.FNC'}[name],
          'NEXT=ENV_N', 'Maker: ' + title.lower() + '.', rows)
file_panel('MKOPEN', 'Open a panel file', 'The panel in the file is read and can then be changed.',
           'open', 'MKMENU,MKERROR,MKDROP')
file_panel('MKSAVE', 'Save the panel', 'The panel is written to this file (with the values typed in its test).',
           'save', 'MKMENU,MKERROR,MKOVER')

def question(name, title, lines, enter, program, sels, keys):
    rows = [BG + ' ' + HEAD + title + BG, ''] + ['   ' + l for l in lines] + ['']
    help_text = ' Enter: ' + enter + '   F3: back to the menu'
    w = max(max(cells(r) for r in rows) + 4, len(help_text) + 4)
    rows.append(HELP + help_text + ' ' * (w - 2 - len(help_text)) + BG)
    panel(name, (40 - w // 2, 8, w, len(rows), 0), keys, sels, program,
          'GOON=ANDPF' + (',NEXT=ENV_N' if program else ''), 'Maker: a question.', box(rows, w))

question('MKDROP', 'The panel has changes that are not saved',
         ['Opening the file drops them.'], 'open all the same', 'RD.FNC', 'MKMENU,MKERROR', KEYS_BACK)
question('MKOVER', 'The file exists already',
         ['Saving writes over it.'], 'write over it', 'WR.FNC', 'MKMENU,MKERROR', KEYS_BACK)
question('MKLEAVE', 'The panel has changes that are not saved',
         ['Quitting now drops them; 8 on the menu saves them.'], 'quit all the same', '', '', KEYS_BACK)
panel('MKQUIT', (0, 0, 0, 0, 4), KEYS_BACK, 'EXIT,MKMENU,MKLEAVE', 'QT.FNC', 'GOON=NOWAIT,NEXT=ENV_N',
      'Maker: quit, asking first when the panel has unsaved changes.', [])
