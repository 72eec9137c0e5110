// The data layer library starts here; its modules fill it.
