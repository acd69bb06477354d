(define (domain counters-locked)
  (:requirements :typing :fluents :disjunctive-preconditions)
  (:types counter)
  (:predicates (locked ?c - counter))
  (:functions (val ?c - counter) (total))
  (:action inc
    :parameters (?c - counter)
    :precondition (< (val ?c) 5)
    :effect (and (increase (val ?c) 1) (increase (total) 1)))
  (:action dec
    :parameters (?c - counter)
    :precondition (> (val ?c) 0)
    :effect (and (decrease (val ?c) 1) (decrease (total) 1)))
  (:action lock
    :parameters (?c - counter)
    :precondition (>= (val ?c) 1)
    :effect (locked ?c)))
