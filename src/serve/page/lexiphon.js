// The page of lexiphon serve: asks the server's API as one types and shows
// its answers. Nothing here is computed that the server does not say; the
// page only draws it.
"use strict";

(function () {
  const byId = (id) => document.getElementById(id);
  const field = byId("number");
  const fieldError = byId("number-error");
  const digitsLine = byId("digits");
  const readings = byId("readings");
  const readingsNote = byId("readings-note");
  const keep = byId("keep");
  const names = byId("names");
  const offensive = byId("offensive");
  const listShow = byId("list-show");
  const listing = byId("listing");
  const listStatus = byId("list-status");
  const listWords = byId("list-words");
  const listPrevious = byId("list-previous");
  const listNext = byId("list-next");
  const rankForm = byId("rank");
  const rankNumbers = byId("rank-numbers");
  const rankStatus = byId("rank-status");
  const rankErrors = byId("rank-errors");
  const rankTable = byId("rank-table");
  const rankRows = byId("rank-rows");
  const rankDownload = byId("rank-download");

  const defaults = document.body.dataset;
  const mostListed = 7; // letter digits of a number whose whole list is shown
  const pause = 250; // ms after the last key before the number is looked up

  class AnswerError extends Error {}

  // The server's JSON, or its error message as an AnswerError.
  async function ask(path, parameters, init) {
    const url = path + "?" + new URLSearchParams(parameters).toString();
    let response;
    try {
      response = await fetch(url, init);
    } catch (failure) {
      throw new AnswerError("the server cannot be reached");
    }
    let answer = null;
    try {
      answer = await response.json();
    } catch (failure) {
      answer = null;
    }
    if (!response.ok) {
      throw new AnswerError(answer && answer.error ? answer.error : "the server answered " + response.status);
    }
    return answer;
  }

  function dial() {
    return document.querySelector('input[name="dial"]:checked').value;
  }

  function choices() {
    return {
      dial: dial(),
      keep: keep.value === "" ? "0" : keep.value,
      names: names.checked ? "true" : "false",
      offensive: offensive.checked ? "true" : "false",
    };
  }

  function showError(message) {
    fieldError.textContent = message;
    if (message) {
      field.setAttribute("aria-invalid", "true");
    } else {
      field.removeAttribute("aria-invalid");
    }
  }

  function drawReadings(list) {
    readings.replaceChildren();
    if (list.length === 0) {
      readingsNote.textContent = "No reading found: no word fits the number.";
      return;
    }
    readingsNote.textContent = "";
    const best = list[0].cost;
    for (const each of list) {
      const item = document.createElement("li");
      const text = document.createElement("span");
      text.className = "reading";
      text.textContent = each.reading;
      const bar = document.createElement("span");
      bar.className = "bar";
      bar.setAttribute("aria-hidden", "true");
      const fill = document.createElement("span");
      fill.className = "fill";
      // The best reading fills its bar; dearer ones less, by their cost.
      fill.style.width = Math.max(4, Math.round((100 * (best + 10)) / (each.cost + 10))) + "%";
      bar.append(fill);
      const cost = document.createElement("span");
      cost.className = "cost";
      cost.textContent = "cost " + each.cost;
      item.append(text, bar, cost);
      readings.append(item);
    }
  }

  let asked = 0; // the latest look-up; answers to earlier ones are dropped
  let listable = "";

  async function lookUp() {
    const ticket = ++asked;
    const number = field.value;
    if (number.trim() === "") {
      showError("");
      digitsLine.textContent = "";
      readings.replaceChildren();
      readingsNote.textContent = "Type a number to see its readings.";
      setListable("", 0);
      return;
    }
    const options = choices();
    const words = ask("/api/words", { number, max: defaults.max, ...options });
    const dialled = ask("/api/number", { text: number, dial: options.dial });
    try {
      const [found, digits] = await Promise.all([words, dialled]);
      if (ticket !== asked) return;
      showError("");
      digitsLine.textContent = "Dials " + digits.digits;
      drawReadings(found.readings);
      setListable(found.number, (found.number.match(/[2-9]/g) || []).length);
    } catch (failure) {
      if (ticket !== asked) return;
      words.catch(() => {});
      dialled.catch(() => {});
      showError(failure instanceof AnswerError ? failure.message : String(failure));
      digitsLine.textContent = "";
      readings.replaceChildren();
      readingsNote.textContent = "";
      setListable("", 0);
    }
  }

  let timer = 0;
  function lookUpSoon() {
    clearTimeout(timer);
    timer = setTimeout(lookUp, pause);
  }

  // Letters are capitals in a number: what one types in lower case is
  // shown and sent in capitals.
  field.addEventListener("input", () => {
    const upper = field.value.toUpperCase();
    if (upper !== field.value) {
      const start = field.selectionStart;
      const end = field.selectionEnd;
      field.value = upper;
      field.setSelectionRange(start, end);
    }
    lookUpSoon();
  });
  byId("find").addEventListener("submit", (event) => {
    event.preventDefault();
    clearTimeout(timer);
    lookUp();
  });
  for (const control of document.querySelectorAll('input[name="dial"], #names, #offensive')) {
    control.addEventListener("change", () => {
      clearTimeout(timer);
      lookUp();
      if (!listing.hidden) showList(1);
    });
  }
  keep.addEventListener("input", lookUpSoon);

  // The whole list.
  let listPage = 1;
  let listPages = 1;

  function setListable(number, letterDigits) {
    const changed = number !== listable;
    listable = letterDigits <= mostListed ? number : "";
    listShow.disabled = listable === "";
    listShow.textContent =
      number !== "" && listable === ""
        ? "The whole list is for numbers of up to " + mostListed + " letter digits"
        : "List every letter word";
    if (changed) listing.hidden = true;
  }

  async function showList(page) {
    if (listable === "") return;
    try {
      const answer = await ask("/api/list", { number: listable, page, dial: dial() });
      listPage = answer.page;
      listPages = answer.pages;
      listWords.replaceChildren(
        ...answer.words.map((word) => {
          const item = document.createElement("li");
          item.textContent = word;
          return item;
        })
      );
      const count = answer.count === 1 ? "1 word" : answer.count.toLocaleString("en") + " words";
      listStatus.textContent = "Screen " + listPage + " of " + listPages + " (" + count + " of " + answer.number + ")";
      listPrevious.disabled = listPage <= 1;
      listNext.disabled = listPage >= listPages;
      listing.hidden = false;
    } catch (failure) {
      listing.hidden = false;
      listWords.replaceChildren();
      listStatus.textContent = failure.message;
    }
  }

  listShow.addEventListener("click", () => showList(1));
  listPrevious.addEventListener("click", () => showList(Math.max(1, listPage - 1)));
  listNext.addEventListener("click", () => showList(Math.min(listPages, listPage + 1)));

  // Numbers ranked, and the ranking as `lexiphon rank` prints it.
  let download = "";

  rankForm.addEventListener("submit", async (event) => {
    event.preventDefault();
    rankStatus.textContent = "Ranking...";
    rankErrors.replaceChildren();
    try {
      const options = choices();
      const answer = await ask("/api/rank", { max: 10000, ...options }, {
        method: "POST",
        headers: { "Content-Type": "text/plain; charset=utf-8" },
        body: rankNumbers.value,
      });
      drawRanking(answer);
    } catch (failure) {
      rankTable.hidden = true;
      rankDownload.hidden = true;
      rankStatus.textContent = failure.message;
    }
  });

  function drawRanking(answer) {
    rankRows.replaceChildren();
    let text = "";
    for (const each of answer.ranked) {
      const row = document.createElement("tr");
      for (const value of [each.number, each.reading, String(each.cost)]) {
        const cell = document.createElement("td");
        cell.textContent = value;
        row.append(cell);
      }
      rankRows.append(row);
      text += each.number + "\t" + each.reading + "\t" + each.cost + "\n";
    }
    for (const each of answer.errors) {
      const item = document.createElement("li");
      item.textContent = "line " + each.line + ": " + each.error;
      rankErrors.append(item);
    }
    const ranked = answer.ranked.length === 1 ? "1 number" : answer.ranked.length + " numbers";
    const faults = answer.errors.length === 0 ? "" :
      answer.errors.length === 1 ? "; 1 line is no telephone number" :
      "; " + answer.errors.length + " lines are no telephone numbers";
    rankStatus.textContent = "Ranked " + ranked + faults + ".";
    rankTable.hidden = answer.ranked.length === 0;
    if (download) URL.revokeObjectURL(download);
    download = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    rankDownload.href = download;
    rankDownload.hidden = answer.ranked.length === 0;
  }

  // The choices start at the server's own.
  for (const radio of document.querySelectorAll('input[name="dial"]')) {
    radio.checked = radio.value === defaults.dial;
  }
  keep.value = defaults.keep;
  names.checked = defaults.names === "true";
  offensive.checked = defaults.offensive === "true";
  if (field.value !== "") lookUp();
})();
