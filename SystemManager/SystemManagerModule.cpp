// The application core: the system manager, its hubs and the page backends live in this folder.
