; A reward to maximize: the plan files give the negated metric.
(define (domain reward)
  (:requirements :strips :typing :fluents)
  (:types item)
  (:predicates (spot ?x - item) (taken ?x - item))
  (:functions (reward))
  (:action take :parameters (?x - item)
    :precondition (and (spot ?x) (not (taken ?x)))
    :effect (and (taken ?x) (increase (reward) 58))))
