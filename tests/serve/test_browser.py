#!/usr/bin/env python3
"""The page of `lexiphon serve` in a real headless Chromium, driven by the
keyboard alone, as a person who uses no mouse would: type 1-800-356-9377
and see 1-800-FLOWERS first, with the readings `lexiphon words` prints;
switch the dial; see an error in the command line's words; page through a
number's letter words; paste numbers and get them ranked as `lexiphon rank`
ranks them, and download the ranking. Then an accessibility check: every
control has a label, every text its contrast, the focus goes through the
page in reading order and can be seen; the page loads nothing from
outside, breaks no rule of its own Content-Security-Policy, and fits a
phone. A screenshot of the page goes to $LEXIPHON_SCREENSHOT, where set.
Skips (77) where no browser can start."""

import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from serve_harness import Failure, Server, Skip, command, expect, expect_equal, run  # noqa: E402

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None


def start_browser(profile: str):
    if webdriver is None:
        raise Skip("python3-selenium is not installed")
    for program in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.access(program, os.X_OK):
            raise Skip(f"{program} is missing (chromium, chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", "--window-size=1000,1400",
                     f"--user-data-dir={profile}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except WebDriverException as failure:
        raise Skip(f"no browser could start: {failure.msg}")


class Page:
    def __init__(self, driver, server: Server) -> None:
        self.driver = driver
        self.server = server
        self.keys = ActionChains(driver)

    def press(self, *keys: str) -> None:
        ActionChains(self.driver).send_keys(*keys).perform()

    def focused(self) -> str:
        return self.driver.execute_script(
            "const e = document.activeElement; return e.id || e.name || e.tagName;")

    def tab_to(self, wanted: str, most: int = 30) -> None:
        """Tab (forward) until the element `wanted` has the focus."""
        for _ in range(most):
            if self.focused() == wanted:
                return
            self.press(Keys.TAB)
        raise Failure(f"Tab never reaches {wanted} (at {self.focused()})")

    def text(self, element_id: str) -> str:
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).textContent;", element_id)

    def wait(self, condition, what: str, timeout: float = 10):
        try:
            return WebDriverWait(self.driver, timeout, 0.05).until(lambda driver: condition())
        except TimeoutException:
            raise Failure(f"never came: {what} (the log: {self.server.log()[-3:]}, rank status "
                      f"{self.text('rank-status')!r}, focus {self.focused()})")

    def readings(self) -> list[str]:
        return self.driver.execute_script("""
            return [...document.querySelectorAll('#readings li')].map(item =>
              item.querySelector('.reading').textContent + '\\t' +
              item.querySelector('.cost').textContent.replace('cost ', ''));""")

    def type_number(self, text: str) -> None:
        """Into the number field, replacing what it holds."""
        self.tab_to("number")
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL) \
            .send_keys(Keys.DELETE).send_keys(text).perform()


def check_readings(page: Page, binary: str, dictionary: Path) -> None:
    page.type_number("1-800-356-9377")
    page.wait(lambda: page.readings()[:1] == ["1-800-FLOWERS\t10"], "1-800-FLOWERS first")
    _, words, _ = command(binary, dictionary, "words", "--scores", "1-800-356-9377")
    expect_equal(page.readings(), words.splitlines(), "the readings, as lexiphon words prints")
    expect_equal(page.text("digits"), "Dials 1-800-356-9377", "the digits line")
    # Lower-case letters become capitals as they are typed.
    page.type_number("1-800-flowers")
    page.wait(lambda: page.readings() == ["1-800-FLOWERS\t10"], "typed letters as capitals")
    expect_equal(page.driver.find_element("id", "number").get_attribute("value"),
                 "1-800-FLOWERS", "the field")
    _, dialled, _ = command(binary, dictionary, "number", "1-800-FLOWERS")
    expect_equal(page.text("digits"), "Dials " + dialled.strip(), "the digits, as number prints")


def check_dial(page: Page, binary: str, dictionary: Path) -> None:
    page.type_number("927")
    _, modern, _ = command(binary, dictionary, "words", "--scores", "927")
    page.wait(lambda: page.readings() == modern.splitlines(), "927 on today's keypad")
    expect("ZAP\t4" in page.readings(), "ZAP on today's keypad")
    # The dial's radio buttons are one stop of Tab; an arrow moves the choice.
    page.press(Keys.TAB)
    expect_equal(page.focused(), "dial", "the focus after the number")
    page.press(Keys.ARROW_DOWN)
    _, words, _ = command(binary, dictionary, "words", "--scores", "--dial", "classic", "927")
    page.wait(lambda: page.readings() == words.splitlines(), "927 on the classic dial")
    expect("ZAP\t4" not in page.readings(), "no Z on the classic dial")


def check_error(page: Page, binary: str, dictionary: Path) -> None:
    # The classic dial is still chosen: it has no Z.
    page.type_number("1-800-FLOWERZ")
    _, _, err = command(binary, dictionary, "words", "--dial", "classic", "1-800-FLOWERZ")
    message = err.removeprefix("lexiphon: ").rstrip("\n")
    page.wait(lambda: page.text("number-error") == message, f"the error: {message}")
    field = page.driver.find_element("id", "number")
    expect_equal(field.get_attribute("aria-invalid"), "true", "the field marked invalid")
    expect_equal(page.readings(), [], "no readings beside an error")
    page.type_number("1-800-#")
    _, _, err = command(binary, dictionary, "words", "1-800-#")
    message = err.removeprefix("lexiphon: ").rstrip("\n")
    page.wait(lambda: page.text("number-error") == message, f"the error: {message}")
    # Back to today's keypad, by the keyboard.
    page.tab_to("dial")
    page.press(Keys.ARROW_UP)
    page.wait(lambda: page.driver.execute_script(
        "return document.querySelector('input[name=dial]:checked').value") == "modern",
        "today's keypad chosen again")


def check_listing(page: Page, binary: str, dictionary: Path) -> None:
    page.type_number("555-1234")
    page.wait(lambda: page.text("digits") == "Dials 555-1234", "555-1234 looked up")
    _, listed, _ = command(binary, dictionary, "list", "555-1234")
    words = listed.splitlines()
    page.wait(lambda: page.driver.find_element("id", "list-show").is_enabled(), "the list button")
    page.tab_to("list-show")
    page.press(Keys.ENTER)
    screens = (len(words) + 131) // 132
    for screen in range(1, screens + 1):
        status = f"Screen {screen} of {screens} ({len(words)} words of 555-1234)"
        page.wait(lambda: page.text("list-status") == status, status)
        shown = page.driver.execute_script(
            "return [...document.querySelectorAll('#list-words li')].map(e => e.textContent);")
        expect_equal(shown, words[(screen - 1) * 132:screen * 132], f"screen {screen}")
        if screen < screens:
            page.tab_to("list-next")
            page.press(Keys.SPACE if screen % 2 else Keys.ENTER)
    expect(not page.driver.find_element("id", "list-next").is_enabled(), "no screen past the last")
    page.tab_to("list-previous")
    page.press(Keys.ENTER)
    page.wait(lambda: page.text("list-status").startswith(f"Screen {screens - 1} of"),
              "the screen before")


def check_ranking(page: Page, binary: str, dictionary: Path) -> None:
    numbers = ["555-1234", "1-800-356-9377", "724-6837", "not a number", "", "927",
               "2754279", "7848669", "234-5678", "4685865"] * 30
    text = "\n".join(numbers) + "\n"
    page.tab_to("rank-numbers")
    # A paste: the whole text goes in at once, as from the clipboard.
    page.driver.execute_cdp_cmd("Input.insertText", {"text": text})
    page.press(Keys.TAB)
    expect_equal(page.focused(), "rank-submit", "the focus after the numbers")
    page.press(Keys.ENTER)
    _, ranked, err = command(binary, dictionary, "rank", "--max", "10000", stdin=text)
    errors = [line.removeprefix("lexiphon: ") for line in err.splitlines()]
    status = (f"Ranked {len(ranked.splitlines())} numbers; {len(errors)} lines are no "
              "telephone numbers.")
    page.wait(lambda: page.text("rank-status") == status, status)
    rows = page.driver.execute_script(
        "return [...document.querySelectorAll('#rank-rows tr')].map(row =>"
        " [...row.cells].map(cell => cell.textContent).join('\\t'));")
    expect_equal(rows, ranked.splitlines(), "the ranking, as lexiphon rank prints it")
    shown_errors = page.driver.execute_script(
        "return [...document.querySelectorAll('#rank-errors li')].map(e => e.textContent);")
    expect_equal(shown_errors, errors, "the lines that are no numbers")
    # The download holds exactly what lexiphon rank prints.
    with tempfile.TemporaryDirectory(prefix="lexiphon-download-") as downloads:
        page.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": downloads})
        page.tab_to("rank-download")
        page.press(Keys.ENTER)
        saved = Path(downloads) / "ranked.txt"
        page.wait(lambda: saved.exists() and saved.read_text() == ranked, "the downloaded ranking")


# Checks of the page as it stands, in the page: each returns what is wrong.
LABELS = """
  const problems = [];
  const name = (e) => {
    if (e.getAttribute('aria-label')) return e.getAttribute('aria-label');
    if (e.getAttribute('aria-labelledby'))
      return e.getAttribute('aria-labelledby').split(' ')
        .map(id => document.getElementById(id).textContent).join(' ');
    if (e.labels && e.labels.length) return [...e.labels].map(l => l.textContent).join(' ');
    if (e.tagName === 'BUTTON' || e.tagName === 'A') return e.textContent;
    return '';
  };
  for (const e of document.querySelectorAll('input, select, textarea, button, a[href]'))
    if (name(e).trim() === '') problems.push('no label: ' + (e.id || e.outerHTML));
  for (const group of document.querySelectorAll('fieldset'))
    if (!group.querySelector('legend') || group.querySelector('legend').textContent.trim() === '')
      problems.push('a group without a legend');
  if (!document.documentElement.lang) problems.push('no language');
  if (!document.title) problems.push('no title');
  if (document.querySelectorAll('h1').length !== 1) problems.push('not one h1');
  for (const described of document.querySelectorAll('[aria-describedby]'))
    for (const id of described.getAttribute('aria-describedby').split(' '))
      if (!document.getElementById(id)) problems.push('describedby names nothing: ' + id);
  return problems;
"""

CONTRAST = """
  const channel = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const parse = (text) => text.match(/[\\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const background = (e) => {
    for (; e; e = e.parentElement) {
      const c = parse(getComputedStyle(e).backgroundColor);
      if (c.length < 4 || c[3] > 0) return c;
    }
    return [255, 255, 255];
  };
  const problems = [];
  let checked = 0;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode());) {
    if (node.textContent.trim() === '') continue;
    const e = node.parentElement;
    if (e.closest('[hidden]') || e.offsetParent === null && getComputedStyle(e).position !== 'fixed') continue;
    const style = getComputedStyle(e);
    const fore = parse(style.color), back = background(e);
    const [light, dark] = [luminance(fore), luminance(back)].sort((a, b) => b - a);
    const ratio = (light + 0.05) / (dark + 0.05);
    const size = parseFloat(style.fontSize), bold = Number(style.fontWeight) >= 700;
    const least = size >= 24 || (bold && size >= 18.66) ? 3 : 4.5;
    const disabled = e.closest('button:disabled');
    checked++;
    if (ratio < least && !disabled)
      problems.push(ratio.toFixed(2) + ' for "' + node.textContent.trim().slice(0, 30) + '"');
  }
  return [checked, problems];
"""

TABBABLE = """
  const seen = new Set();
  return [...document.querySelectorAll('input, select, textarea, button, a[href]')]
    .filter(e => !e.disabled && e.offsetParent !== null && e.tabIndex >= 0)
    .filter(e => {
      if (e.type !== 'radio') return true;
      if (seen.has(e.name)) return false;
      seen.add(e.name);
      return true;
    })
    .map(e => e.id || e.name);
"""

FOCUS_SHOWN = """
  const style = getComputedStyle(document.activeElement);
  return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
"""


def check_accessibility(page: Page) -> None:
    driver = page.driver
    expect_equal(driver.execute_script(LABELS), [], "labels")
    checked, problems = driver.execute_script(CONTRAST)
    expect(checked > 50, f"only {checked} texts checked for contrast")
    expect_equal(problems, [], "texts below the contrast they need")
    # Tab from the top: every control in reading order, each with a focus
    # that shows, and none skipped.
    expected = driver.execute_script(TABBABLE)
    driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0);")
    driver.find_element("tag name", "h1").click()  # the start of the page, as a reader begins
    order = []
    for _ in range(len(expected)):
        page.press(Keys.TAB)
        order.append(page.focused())
        expect(driver.execute_script(FOCUS_SHOWN), f"no focus to be seen on {order[-1]}")
    expect_equal(order, expected, "the focus order")
    expect_equal(expected[:5], ["number", "dial", "keep", "names", "offensive"],
                 "the first controls")


def check_self_contained(page: Page, server: Server) -> None:
    driver = page.driver
    outside = driver.execute_script("""
        return performance.getEntriesByType('resource').map(r => r.name)
          .filter(name => !name.startsWith(location.origin));""")
    expect_equal(outside, [], "resources from outside the server")
    # The errors that the page asked for and showed are logged as failed
    # loads; anything else, a refused script or style above all, is a fault.
    severe = [entry["message"] for entry in driver.get_log("browser")
              if entry["level"] == "SEVERE" and "status of 400 (Bad Request)" not in entry["message"]]
    expect_equal(severe, [], "errors in the browser's console (a broken policy shows here)")
    # On a phone: one column, nothing wider than the screen.
    driver.set_window_size(390, 844)
    driver.refresh()
    page.wait(lambda: driver.execute_script("return document.readyState") == "complete", "reload")
    wide = driver.execute_script(
        "return document.documentElement.scrollWidth - document.documentElement.clientWidth;")
    expect(wide <= 0, f"the page is {wide} pixels wider than a phone")
    driver.set_window_size(1000, 1400)


def take_screenshot(page: Page) -> None:
    path = os.environ.get("LEXIPHON_SCREENSHOT")
    if not path:
        return
    driver = page.driver
    driver.refresh()
    page.wait(lambda: driver.execute_script("return document.readyState") == "complete", "reload")
    page.type_number("1-800-356-9377")
    page.wait(lambda: page.readings()[:1] == ["1-800-FLOWERS\t10"], "1-800-FLOWERS first")
    page.tab_to("rank-numbers")
    driver.execute_cdp_cmd("Input.insertText",
                           {"text": "555-1234\n1-800-356-9377\n724-6837\n234-5678\n927\n"})
    page.tab_to("rank-submit")
    page.press(Keys.ENTER)
    page.wait(lambda: page.text("rank-status") == "Ranked 5 numbers.", "five numbers ranked")
    height = driver.execute_script("return document.documentElement.scrollHeight;")
    driver.set_window_size(1000, min(height + 40, 2600))
    driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0);")
    driver.save_screenshot(path)


def test(binary: str, dictionary: Path) -> None:
    with Server(binary, dictionary, "--jobs", "2") as server, \
            tempfile.TemporaryDirectory(prefix="lexiphon-chromium-") as profile:
        driver = start_browser(profile)
        try:
            driver.set_script_timeout(10)
            driver.get(server.url)
            expect_equal(driver.title, "LEXIPHON: the words in a telephone number", "the title")
            page = Page(driver, server)
            check_readings(page, binary, dictionary)
            check_dial(page, binary, dictionary)
            check_error(page, binary, dictionary)
            check_listing(page, binary, dictionary)
            check_ranking(page, binary, dictionary)
            check_accessibility(page)
            check_self_contained(page, server)
            take_screenshot(page)
        finally:
            driver.quit()
        expect_equal(server.stop(), 0, "the server's status after SIGTERM")
        answers = {(line.split(" ")[1], line.split(" ")[2]) for line in server.log()}
        expect_equal({answer for answer in answers if answer[1] != "200"},
                     {("/api/words", "400"), ("/api/number", "400")}, "the errors the page got")


if __name__ == "__main__":
    run(test)
